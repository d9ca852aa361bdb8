/*
 * Gives each test its own app, built after the process-wide key-derivation override is set and
 * dropped before the override is lifted; the database helpers hold the db lock until they return.
 */
#pragma once
// A TestApp whose new master passwords use cheap key-derivation parameters, with helpers to read
// and write the lockbox's meta records.

#include <gtest/gtest.h>

#include "core/db.hpp"
#include "core/meta.hpp"
#include "lockbox/vault_keys.hpp"
#include "testing/key_state.hpp"
#include "testing/test_app.hpp"

namespace vesk::lockbox::testing {

struct VaultApp : ::testing::Test {
  std::optional<vesk::testing::TestApp> t;
  void SetUp() override {
    set_master_kdf_params_for_tests(crypto::KdfParams{8, 1, 1});
    t.emplace();
  }
  void TearDown() override {
    t.reset();
    set_master_kdf_params_for_tests(std::nullopt);
  }
  vesk::testing::CallResult call(const std::string& name,
                                 const nlohmann::json& args = nlohmann::json::object()) {
    return t->call(name, args);
  }
  nlohmann::json status() { return call("vault_status").json(); }
  std::optional<std::vector<std::uint8_t>> meta(const std::string& key) {
    auto db = t->db().lock();
    // Nullopt means the key is absent; a database error is not reported that way, since value() is
    // called on the result.
    return core::meta_get(*db, key).value();
  }
  void set_meta(const std::string& key, std::span<const std::uint8_t> value) {
    auto db = t->db().lock();
    // ASSERT_TRUE ends only this helper: the calling test goes on after a failure.
    ASSERT_TRUE(core::meta_set(*db, key, value));
  }
  void exec(const std::string& sql) {
    auto db = t->db().lock();
    ASSERT_TRUE(db->exec(sql)) << sql;
  }
  // Returned by value, so a test can compare the key after the vault lock is gone.
  std::optional<util::SecureBytes> held_key() { return vesk::testing::vault(t->state()).lock()->key; }
};

}  // namespace vesk::lockbox::testing
