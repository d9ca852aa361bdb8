/*
 * Runs the lock, unlock, touch and PIN commands on a fixture app with a fake clock and shell, then
 * compares the replies with the keys held in memory. Time moves only where a test advances the
 * clock, so the idle limits can be checked to the millisecond.
 */
#include "lockbox/app_unlock.hpp"

#include <gtest/gtest.h>

#include "app/command_table.hpp"
#include "core/command.hpp"
#include "lockbox/app_lock_fixture.hpp"
#include "testing/key_state.hpp"

namespace vesk::lockbox {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::kPassword;
using AppUnlock = testing::AppLockApp;

std::vector<std::string> event_names(platform::fake::FakeShell& shell) {
  std::vector<std::string> names;
  for (const auto& e : shell.events()) names.push_back(e.event);
  return names;
}

TEST_F(AppUnlock, MasterPasswordOpensTheAppAndTheLockboxWhenAsked) {
  // Has to run before setup_vault, because this error depends on no master password being set yet.
  EXPECT_EQ(call("app_unlock", {{"password", kPassword}}).error(),
            "Set a master password in the lockbox first.");
  setup_vault();
  ASSERT_TRUE(configure({{"enabled", true}, {"encryptData", true}}).ok);
  ASSERT_EQ(call("app_lock").json()["locked"], true);
  EXPECT_FALSE(held_key());
  EXPECT_FALSE(data_key());

  EXPECT_EQ(call("app_unlock", {{"password", "not the password"}}).error(),
            "That isn't the master password.");
  EXPECT_EQ(security()["locked"], true);

  auto open = call("app_unlock", {{"password", kPassword}});
  ASSERT_TRUE(open.ok) << open.body;
  EXPECT_EQ(open.json()["locked"], false);
  EXPECT_TRUE(held_key()) << "unlockLockbox on";
  EXPECT_EQ(data_key(), stored_adk());

  ASSERT_TRUE(configure({{"unlockLockbox", false}}, std::nullopt).ok);
  ASSERT_TRUE(call("app_lock").ok);
  ASSERT_TRUE(call("app_unlock", {{"password", kPassword}}).ok);
  EXPECT_EQ(security()["locked"], false);
  EXPECT_FALSE(held_key()) << "unlockLockbox off leaves the lockbox locked";
  EXPECT_EQ(data_key(), stored_adk());
}

TEST_F(AppUnlock, LockWithTheAppLockOffLocksOnlyTheLockbox) {
  setup_vault();
  ASSERT_TRUE(held_key());
  // The check below compares the whole event list, so events raised during setup must be dropped
  // first.
  t->fake.shell.clear_events();
  auto reply = call("app_lock");
  ASSERT_TRUE(reply.ok) << reply.body;
  EXPECT_EQ(reply.json()["locked"], false);
  EXPECT_FALSE(held_key());
  t->fake.shell.pump();
  EXPECT_EQ(event_names(t->fake.shell), std::vector<std::string>{"vesk://vault-locked"});

  // app_unlock does not look at `enabled` either: the lock stays off, the lockbox opens.
  ASSERT_TRUE(call("app_unlock", {{"password", kPassword}}).ok);
  EXPECT_EQ(security()["locked"], false);
  EXPECT_TRUE(held_key());
}

TEST_F(AppUnlock, TouchMovesTheIdleLimitOnlyWhileUnlocked) {
  setup_vault();
  ASSERT_TRUE(configure({{"enabled", true}, {"idleMinutes", 1}}).ok);
  EXPECT_EQ(security()["remainingMs"], 60000);
  // The limit is one minute, 60000 ms, so 50 s without activity leaves 10000.
  t->fake.clock.advance(50s);
  EXPECT_EQ(security()["remainingMs"], 10000);
  EXPECT_EQ(call("app_touch").body, "null");
  EXPECT_EQ(security()["remainingMs"], 60000);

  // The touch restarted the minute, so this lands exactly on the limit. The idle check locks only
  // when the elapsed time is greater, which the extra millisecond below brings about.
  t->fake.clock.advance(60s);
  EXPECT_EQ(security()["remainingMs"], 0) << "exactly at the limit the app is still open";
  t->fake.clock.advance(1ms);
  EXPECT_EQ(security()["locked"], true);
  // Read after the lock has been seen, so that the comparison covers nothing but the touch.
  const auto before = vesk::testing::security(t->state()).lock()->last_activity;
  ASSERT_TRUE(call("app_touch").ok);
  EXPECT_EQ(vesk::testing::security(t->state()).lock()->last_activity, before) << "touching never extends a fired lock";
  EXPECT_EQ(security()["locked"], true);

  // More than 90 s have now passed since the last activity. A full 60000 can therefore only come
  // from the unlock setting the activity time anew.
  t->fake.clock.advance(30s);
  ASSERT_TRUE(call("app_unlock", {{"password", kPassword}}).ok);
  EXPECT_EQ(security()["remainingMs"], 60000) << "counted from the unlock";
}

TEST_F(AppUnlock, PasswordsAndPinsLeaveTheRequest) {
  setup_vault();
  ASSERT_TRUE(call("pin_set", {{"password", kPassword}, {"pin", "8642"}}).ok);
  // `secrets` names the arguments that have to be gone once the handler returns, including when
  // the rest of the request is malformed, as with a config of 5.
  struct Case {
    std::string command;
    json args;
    std::vector<std::string> secrets;
  } cases[] = {
      {"app_unlock", {{"password", "Canary-Unlock-Password"}}, {"password"}},
      {"pin_set", {{"password", "Canary-Pin-Password"}, {"pin", "Canary-Pin"}}, {"password", "pin"}},
      {"app_unlock_pin", {{"pin", "Canary-Unlock-Pin"}}, {"pin"}},
      {"security_configure",
       {{"config", {{"enabled", true}}}, {"password", "Canary-Configure"}},
       {"password"}},
      {"security_configure", {{"config", 5}, {"password", "Canary-Bad-Config"}}, {"password"}},
  };
  const std::string window = "main";
  // Taken by reference because the handler gets `c.args` itself and the last check reads what it
  // left there.
  for (auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    const auto* entry = app::command_table().find(c.command);
    ASSERT_NE(entry, nullptr);
    auto reply = entry->handler(core::Call{*t->app, c.command, c.args, window});
    EXPECT_FALSE(reply.ok) << "each request is refused";
    for (const auto& key : c.secrets) EXPECT_EQ(c.args[key], "") << key;
  }
}

}  // namespace
}  // namespace vesk::lockbox
