#pragma once
// A lockbox TestApp with cheap PIN keys too, and verbs for the app-lock tests: set up the lockbox,
// change the lock configuration, make items, read the stored rows and the database files.

#include <filesystem>

#include "lockbox/pin.hpp"
#include "lockbox/unlock.hpp"
#include "lockbox/vault_fixture.hpp"
#include "lockbox/vault_record.hpp"
#include "store/item_row.hpp"
#include "testing/key_state.hpp"

namespace vesk::lockbox::testing {

inline const std::string kPassword = "correct horse battery";

struct AppLockApp : VaultApp {
  void SetUp() override {
    set_pin_kdf_params_for_tests(crypto::KdfParams{8, 1, 1});
    VaultApp::SetUp();
  }
  void TearDown() override {
    VaultApp::TearDown();
    set_pin_kdf_params_for_tests(std::nullopt);
  }

  void setup_vault() { ASSERT_TRUE(call("vault_setup", {{"password", kPassword}}).ok); }
  // security_configure with the given keys over the configuration in force.
  vesk::testing::CallResult configure(const nlohmann::json& changes,
                                      std::optional<std::string> password = kPassword) {
    nlohmann::json config = security()["config"];
    config.update(changes);
    nlohmann::json args = {{"config", config}};
    if (password) args["password"] = *password;
    auto reply = call("security_configure", args);
    t->fake.shell.pump();  // window work is posted to the main thread
    return reply;
  }
  nlohmann::json security() { return call("security_status").json(); }
  std::string create(const nlohmann::json& input) {
    auto reply = call("item_create", {{"input", input}});
    EXPECT_TRUE(reply.ok) << reply.body;
    return reply.json().value("id", "");
  }
  std::vector<store::ItemRow> rows() {
    auto db = t->db().lock();
    return store::load_item_rows(*db).value();
  }
  store::ItemRow row(const std::string& id) {
    for (auto& r : rows())
      if (r.id == id) return r;
    ADD_FAILURE() << "no row " << id;
    return {};
  }
  std::int64_t scalar(const std::string& sql) {
    auto db = t->db().lock();
    auto stmt = db->prepare(sql).value();
    EXPECT_TRUE(stmt.step().value()) << sql;
    return stmt.integer(0).value();
  }
  // The ADK that "app.adk" holds under the master password.
  std::optional<util::SecureBytes> stored_adk() {
    auto keys = verify_master_password(t->state(), kPassword);
    EXPECT_TRUE(keys) << keys.error().text();
    return keys ? keys->adk : std::nullopt;
  }
  std::optional<util::SecureBytes> data_key() { return vesk::testing::security(t->state()).lock()->data_key; }
  std::string file_bytes(const std::string& suffix) {
    const auto path = std::filesystem::path(t->data_dir()) / ("vesk.db" + suffix);
    return std::filesystem::exists(path) ? vesk::testing::read_file(path) : std::string();
  }
};

}  // namespace vesk::lockbox::testing
