// The dispatcher's gate over the app-lock state that start-up really loads.

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "core/command.hpp"
#include "core/db.hpp"
#include "core/lock_config.hpp"
#include "core/meta.hpp"
#include "invoke_session.hpp"
#include "store/schema.hpp"
#include "testing/key_state.hpp"
#include "testing/test_app.hpp"

namespace vesk::lockbox {
namespace {

// Writes a "security" record into a data folder before anything starts over it.
void store_config(const std::string& data_dir, const core::LockConfig& config) {
  // Nothing has started over this folder yet, so it may not exist when the database is opened.
  std::filesystem::create_directories(data_dir);
  auto db = store::open_db(data_dir + "/vesk.db", 1'750'000'000'000);
  ASSERT_TRUE(db) << db.error().text();
  ASSERT_TRUE(core::meta_set(*db, "security", core::lock_config_to_json(config)));
  // Closed here so that the app started next opens the file with the record already written.
  db->close();
}

// The loop runs over the whole command table, not a list of its own. A new command that gets
// through while the app is locked therefore fails this test until it is added to the allowed set.
TEST(LockGate, StoredLockStartsLockedAndLetsExactlySevenThrough) {
  vesk::testing::TempDir dir;
  const vesk::testing::IsolatedHome isolated(dir.path());
  const std::string data = (dir / "data").string();
  core::LockConfig config;
  config.enabled = true;
  store_config(data, config);
  vesk::testing::TestApp t(data);
  ASSERT_TRUE(vesk::testing::security(t.state()).lock()->locked);

  const std::set<std::string> allowed = {"security_status", "app_unlock", "app_unlock_pin", "app_touch",
                                         "app_lock",        "app_info",   "settings_get"};
  std::set<std::string> passed;
  for (const auto& command : core::kCommandNames) {
    SCOPED_TRACE(command.name);
    auto reply = t.call(command.name);
    // The commands are called without arguments, so many would fail anyway. Any error other than
    // the lock's own means the gate let the command through. The unlocking commands get no
    // password or PIN here, so they fail and the app stays locked for the rest of the loop.
    if (reply.ok || reply.error() != "Vesk is locked.") passed.insert(command.name);
  }
  EXPECT_EQ(passed, allowed);
  // An unknown name gets the lock error too, so a locked app does not tell which commands exist.
  EXPECT_EQ(t.call("no_such_command").error(), "Vesk is locked.");

  auto status = t.call("security_status");
  ASSERT_TRUE(status.ok) << status.body;
  EXPECT_EQ(status.json()["locked"], true);
  EXPECT_EQ(status.json()["config"]["enabled"], true);
  EXPECT_EQ(status.json()["remainingMs"], nullptr);
  EXPECT_EQ(status.json()["keychainError"], nullptr);
}

// The configuration asks for a remembered key that the credential store does not have. Start-up
// must still succeed, stay locked and report the cause in the status, leaving the password as the
// way in.
TEST(LockGate, MissingDeviceKeyNeverStopsStartUp) {
  vesk::testing::TempDir dir;
  const vesk::testing::IsolatedHome isolated(dir.path());
  const std::string data = (dir / "data").string();
  core::LockConfig config;
  config.enabled = true;
  config.remember_device = true;
  store_config(data, config);
  vesk::testing::TestApp t(data);
  auto status = t.call("security_status");
  ASSERT_TRUE(status.ok) << status.body;
  EXPECT_EQ(status.json()["locked"], true);
  EXPECT_EQ(status.json()["keychainError"],
            "Couldn't read the system keychain: No matching entry found in secure storage");
  EXPECT_EQ(t.call("items_list").error(), "Vesk is locked.");
}

// One idle minute is 60000 ms. At 60 s the status shows 0 left and commands still run; 100 ns
// later the gate locks. The limit is thus compared with "greater than" and at a finer step than
// the milliseconds shown.
TEST(LockGate, StatusCountsDownAndTheGateLocksJustPastTheLimit) {
  vesk::testing::TempDir dir;
  const vesk::testing::IsolatedHome isolated(dir.path());
  const std::string data = (dir / "data").string();
  core::LockConfig config;
  config.enabled = true;
  config.idle_minutes = 1;
  store_config(data, config);
  vesk::testing::TestApp t(data);
  // The flag is cleared directly because this data folder has no master password to unlock with.
  vesk::testing::security(t.state()).lock()->locked = false;  // as after an unlock
  EXPECT_EQ(t.call("security_status").json()["remainingMs"], 60000);
  t.fake.clock.advance(std::chrono::seconds(60));
  EXPECT_EQ(t.call("security_status").json()["remainingMs"], 0);
  EXPECT_NE(t.call("items_list").error(), "Vesk is locked.") << "exactly at the limit the app stays open";
  // Neither the status calls nor items_list restarted the countdown; otherwise this small step
  // would not pass the limit.
  t.fake.clock.set(t.fake.clock.now() + std::chrono::nanoseconds(100));
  EXPECT_EQ(t.call("items_list").error(), "Vesk is locked.");
  auto status = t.call("security_status").json();
  EXPECT_EQ(status["locked"], true);
  EXPECT_EQ(status["remainingMs"], nullptr);

  // An app over a new folder gives the defaults. The whole body is compared as text, so the order
  // of the keys and the nulls are checked as well.
  vesk::testing::TestApp fresh;
  EXPECT_EQ(
      fresh.call("security_status").body,
      R"({"config":{"enabled":false,"idleMinutes":15,"lockOnHide":false,"lockOnSleep":true,)"
      R"("unlockLockbox":true,"encryptData":false,"rememberDevice":false,"contentProtection":false,)"
      R"("blurInactive":false},"locked":false,"vaultInitialized":false,"pinSet":false,"remainingMs":null,)"
      R"("keychainError":null})");
}

TEST(LockGate, InvokeLockedStoresTheLockAndStartsLocked) {
  vesk::testing::TempDir dir;
  const vesk::testing::IsolatedHome isolated(dir.path());
  invoke::InvokeOptions options;
  options.data_dir = (dir / "data").string();
  options.locked = true;
  options.clock_ms = 1'750'000'000'000;
  // One request per line; the replies are read back below in the same order.
  std::istringstream in(R"({"cmd":"items_list"}
{"cmd":"security_status"}
{"cmd":"settings_get"}
)");
  std::ostringstream out, err;
  ASSERT_EQ(invoke::run_invoke(in, out, err, options), 0) << err.str();
  std::istringstream lines(out.str());
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, R"({"err":"Vesk is locked."})");
  std::getline(lines, line);
  auto status = nlohmann::json::parse(line);
  EXPECT_EQ(status["ok"]["locked"], true);
  EXPECT_EQ(status["ok"]["config"]["enabled"], true);
  std::getline(lines, line);
  // settings_get is among the commands allowed while locked, so it answers with a value.
  EXPECT_TRUE(line.starts_with(R"({"ok":{)")) << line;

  // What was stored is the real configuration, read again by the next start.
  auto db = core::Db::open(options.data_dir + "/vesk.db");
  // The file is read directly, so this proves that the lock was written to disk and not just held
  // by the finished session.
  ASSERT_TRUE(db);
  auto stored = core::meta_get(*db, "security").value();
  ASSERT_TRUE(stored);
  auto config = core::parse_lock_config(*stored);
  ASSERT_TRUE(config);
  EXPECT_TRUE(config->enabled);
}

}  // namespace
}  // namespace vesk::lockbox
