/*
 * Runs the settings commands through TestApp and checks four places where a change must show: the
 * answer, the stored record, the record in memory and the shortcuts registered with the fake
 * shell. The failure tests make one step fail and then check that the other places still hold the
 * old values. Restarts are played by opening a second TestApp on the same data folder.
 */
#include "app/settings_commands.hpp"

#include <gtest/gtest.h>

#include "core/meta.hpp"
#include "core/settings.hpp"
#include "core/shortcuts.hpp"
#include "platform/accelerator.hpp"
#include "testing/key_state.hpp"
#include "testing/test_app.hpp"
#include "core/settings_owner.hpp"

namespace vesk::app {
namespace {

using testing::TestApp;

// Only for text that parses: the result is used without a check.
std::uint32_t id_of(const char* text) { return platform::parse_accelerator(text)->id(); }

// Answers an empty string when there is no record or the read fails. The database lock ends with
// the function, so a following command can take it.
std::string stored_settings(TestApp& t) {
  auto db = t.db().lock();
  auto v = core::meta_get(*db, "settings");
  if (!v || !v->has_value()) return {};
  return std::string((*v)->begin(), (*v)->end());
}

TEST(SettingsCommands, GetAnswersDefaultsOnAFreshDatabase) {
  TestApp t;
  auto r = t.call("settings_get");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.body, core::serialize_settings(core::default_settings()));
  // Answering the defaults doesn't write them.
  EXPECT_EQ(stored_settings(t), "");
}

TEST(SettingsCommands, SetStoresWhatItAnswersAndSurvivesARestart) {
  testing::TempDir dir;
  const std::string data = (dir / "data").string();
  std::string answered;
  {
    TestApp t(data);
    // The record is normalised on the way in: the rates 1 and 2 come back as 1.0 and 2.0 with EUR
    // sorted before USD, and the unknown key "x" is dropped.
    auto r = t.call("settings_set", {{"settings", {{"theme", "dark"}, {"fxRates", {{"USD", 1}, {"EUR", 2}}}, {"x", 1}}}});
    ASSERT_TRUE(r.ok) << r.body;
    answered = r.body;
    EXPECT_NE(answered.find(R"("fxRates":{"EUR":2.0,"USD":1.0})"), std::string::npos);
    EXPECT_EQ(answered.find("\"x\""), std::string::npos);
    EXPECT_EQ(stored_settings(t), answered);
  }
  // The first app is gone by now, so this answer can only come from the disk.
  TestApp again(data);
  EXPECT_EQ(again.call("settings_get").body, answered);
}

TEST(SettingsCommands, AutoLockMinutesSetTheLockboxIdleTime) {
  TestApp t;
  // Zero minutes means no idle lock at all, not a lock after zero seconds; one minute becomes 60
  // seconds.
  ASSERT_TRUE(t.call("settings_set", {{"settings", {{"autoLockMinutes", 0}}}}).ok);
  EXPECT_FALSE(vesk::testing::vault(t.state()).lock()->auto_lock.has_value());
  ASSERT_TRUE(t.call("settings_set", {{"settings", {{"autoLockMinutes", 1}}}}).ok);
  EXPECT_EQ(vesk::testing::vault(t.state()).lock()->auto_lock, std::chrono::seconds(60));
}

TEST(SettingsCommands, ShortcutsAreRegisteredOnlyWhenTheActivePairChanges) {
  TestApp t;
  EXPECT_EQ(t.fake.shell.registered_shortcuts(), (std::vector<std::uint32_t>{id_of("Ctrl+Alt+M"), id_of("Ctrl+Shift+Space")}));
  // Start-up has already registered the pair, so only calls logged after this point count.
  const auto calls_before = t.fake.shell.calls().size();
  ASSERT_TRUE(t.call("settings_set", {{"settings", {{"shortcut", "  Ctrl+Alt+M "}}}}).ok);
  for (std::size_t i = calls_before; i < t.fake.shell.calls().size(); ++i)
    EXPECT_NE(t.fake.shell.calls()[i].rfind("register_shortcut", 0), 0u) << "re-registered on a whitespace change";
  // The spaces are ignored when comparing shortcuts but kept in the stored text.
  EXPECT_NE(stored_settings(t).find(R"("shortcut":"  Ctrl+Alt+M ")"), std::string::npos);

  ASSERT_TRUE(t.call("settings_set", {{"settings", {{"shortcutEnabled", false}}}}).ok);
  EXPECT_EQ(t.fake.shell.registered_shortcuts(), (std::vector<std::uint32_t>{id_of("Ctrl+Shift+Space")}));
  EXPECT_EQ(core::SettingsOwner::shortcut_ids(*t.app).value().main, std::nullopt);
}

TEST(SettingsCommands, BadShortcutKeepsTheOldShortcutsAndTheOldRecord) {
  TestApp t;
  ASSERT_TRUE(t.call("settings_set", {{"settings", {{"theme", "dark"}}}}).ok);
  const std::string before = stored_settings(t);
  // The theme is valid and only the quick shortcut is bad, yet the whole change is refused, with
  // the theme staying dark.
  auto r = t.call("settings_set", {{"settings", {{"theme", "light"}, {"quickShortcut", " Ctrl+Nope "}}}});
  EXPECT_EQ(r.error(), "Couldn't use Ctrl+Nope as a shortcut: unknown key \"Nope\"");
  EXPECT_EQ(stored_settings(t), before);
  EXPECT_EQ(t.call("settings_get").body, before);
  EXPECT_EQ(t.fake.shell.registered_shortcuts(), (std::vector<std::uint32_t>{id_of("Ctrl+Alt+M"), id_of("Ctrl+Shift+Space")}));
}

TEST(SettingsCommands, FailedWriteRestoresTheShortcuts) {
  TestApp t;
  // The trigger makes inserts into meta fail while reads still work. Registering Ctrl+Alt+K has
  // succeeded by the time the write fails, so this reaches the second restore in settings_set.
  ASSERT_TRUE(t.db().lock()->exec("CREATE TRIGGER no_writes BEFORE INSERT ON meta BEGIN SELECT RAISE(ABORT, 'read-only'); END;"));
  auto r = t.call("settings_set", {{"settings", {{"shortcut", "Ctrl+Alt+K"}}}});
  EXPECT_EQ(r.error(), "Database error: read-only");
  EXPECT_EQ(t.fake.shell.registered_shortcuts(), (std::vector<std::uint32_t>{id_of("Ctrl+Alt+M"), id_of("Ctrl+Shift+Space")}));
  EXPECT_EQ(core::SettingsOwner::now(t.state()).shortcut, "Ctrl+Alt+M");
}

TEST(SettingsCommands, AppInfoNamesPlatformVersionAndDataFolder) {
  TestApp t;
  auto r = t.call("app_info");
  ASSERT_TRUE(r.ok);
  // Compares the whole text, which also fixes the order of the keys.
  EXPECT_EQ(r.body, R"({"platform":"linux","version":"0.5.0","dataDir":)" + nlohmann::json(t.data_dir()).dump() +
                        R"(,"lastBackupFailure":null})");
}

TEST(Shortcuts, StartupFailurePrintsAndLeavesNothingRegistered) {
  testing::TempDir dir;
  {
    TestApp first((dir / "d").string());
    ASSERT_TRUE(first.call("settings_set", {{"settings", {{"shortcut", "Ctrl+Alt+K"}}}}).ok);
  }
  TestApp t((dir / "d").string());
  EXPECT_EQ(t.fake.shell.registered_shortcuts().size(), 2u);
  // Fails one registration call only. Both ids must still end up empty: one shortcut failing
  // leaves neither of the pair registered, and the pair from start-up is gone too.
  t.fake.shell.fail_next("register_shortcut", "held by another program");
  auto r = core::register_shortcuts(*t.app, core::SettingsOwner::now(t.state()));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().text(), "Couldn't use Ctrl+Alt+K as a shortcut: held by another program");
  EXPECT_TRUE(t.fake.shell.registered_shortcuts().empty());
  auto ids = core::SettingsOwner::shortcut_ids(*t.app);
  EXPECT_FALSE(ids->main.has_value());
  EXPECT_FALSE(ids->quick.has_value());
}

}  // namespace
}  // namespace vesk::app
