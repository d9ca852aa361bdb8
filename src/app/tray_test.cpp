/*
 * Drives the tray through a fake shell: tests click items or the icon, then look at windows,
 * events, locks and the menu the shell holds. Rebuilds are posted, so a test has to pump the shell
 * before it can see a new menu there; calling build_tray_menu directly gives the result at once.
 * The fake clock and an isolated home make the idle-lock and session-listing cases repeatable.
 */
#include <gtest/gtest.h>

#include "app/startup.hpp"
#include "app/tray.hpp"
#include "app/worker_threads.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "testing/key_state.hpp"
#include "testing/test_app.hpp"
#include "agents/sessions.hpp"
#include "testing/session_state.hpp"

namespace vesk::app {
namespace {

// A test app with its handlers installed and a tray icon already created from a first, unlocked
// menu, so clicks reach the real handlers.
class Tray : public ::testing::Test {
 protected:
  Tray() {
    install_handlers(*t.app);
    auto menu = build_tray_menu(*t.app);
    EXPECT_TRUE(menu.has_value());
    EXPECT_TRUE(t.fake.shell.create_tray(kTrayId, kTrayTooltip, *menu));
  }
  std::vector<std::string> event_names() {
    std::vector<std::string> out;
    for (const auto& e : t.fake.shell.events()) out.push_back(e.event);
    return out;
  }
  testing::TestApp t;
};

TEST_F(Tray, MenuHasTheTenEntriesInOrder) {
  const auto menu = t.fake.shell.tray_menu();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"open", "Open Vesk"}, {"note", "Quick note"}, {"sticky", "New sticky note"}, {"quick", "Quick access to logins"},
      {"", ""}, {"resume", "Pick up where you left off"}, {"", ""}, {"lock", "Lock the lockbox"},
      {"lock-app", "Lock Vesk"}, {"quit", "Quit Vesk"}};
  ASSERT_EQ(menu.size(), expected.size());
  for (std::size_t i = 0; i < menu.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(menu[i].text, expected[i].second);
    // Separators have no id to compare, and the submenu's own id is left out because no handler
    // acts on it.
    if (!expected[i].first.empty() && expected[i].first != "resume") EXPECT_EQ(menu[i].id, expected[i].first);
    EXPECT_EQ(menu[i].separator(), expected[i].first.empty());
    EXPECT_TRUE(menu[i].enabled);
  }
  // Index 5 is the resume submenu: four items and a separator come before it.
  ASSERT_EQ(menu[5].children.size(), 1u);
  EXPECT_EQ(menu[5].children[0].id, "resume-none");
  EXPECT_EQ(menu[5].children[0].text, "No agent sessions yet");
  EXPECT_FALSE(menu[5].children[0].enabled);
}

TEST_F(Tray, LockedMenuAsksToUnlockAndEmptiesRecentSessions) {
  agents::Sessions::set_resume_list(*t.app, {core::RecentSession{"/w", "id", "Claude: x  ·  w", "claude"}});
  // Sets the flag directly, without going through the lock code, so the emptied list below can be
  // put down to the menu build.
  vesk::testing::security(t.state()).lock()->locked = true;
  auto menu = build_tray_menu(*t.app);
  ASSERT_TRUE(menu.has_value());
  ASSERT_EQ((*menu)[5].children.size(), 1u);
  EXPECT_EQ((*menu)[5].children[0].id, "resume-locked");
  EXPECT_EQ((*menu)[5].children[0].text, "Unlock Vesk to see recent sessions");
  EXPECT_FALSE((*menu)[5].children[0].enabled);
  EXPECT_TRUE(agents::Sessions::resume_list(*t.app).empty());
}

TEST_F(Tray, QuickNoteAndStickyBringMainUpBeforeTheirEvent) {
  for (const std::string id : {"note", "sticky"}) {
    SCOPED_TRACE(id);
    // Window and events are reset for each id, so the second round can't pass on what the first
    // one left behind.
    t.fake.shell.set_window_state("main", false, false, true);
    t.fake.shell.clear_events();
    t.fake.shell.click_tray_item(id);
    EXPECT_TRUE(t.fake.shell.window("main")->visible);
    const auto events = t.fake.shell.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, id == "note" ? "vesk://quick-note" : "vesk://new-sticky");
    EXPECT_EQ(events[0].payload, "null");
    EXPECT_FALSE(events[0].target.has_value());
  }
}

TEST_F(Tray, LockTheLockboxLeavesTheAppUnlocked) {
  // The app lock is switched on so that staying unlocked at the end means something.
  vesk::testing::security(t.state()).lock()->config.enabled = true;
  vesk::testing::vault(t.state()).lock()->key.emplace(util::SecureBytes(32));
  t.fake.shell.click_tray_item("lock");
  EXPECT_FALSE(vesk::testing::vault(t.state()).lock()->key.has_value());
  EXPECT_FALSE(vesk::testing::security(t.state()).lock()->locked);
  EXPECT_EQ(event_names(), std::vector<std::string>{"vesk://vault-locked"});
}

TEST_F(Tray, LockVeskLocksAndRebuildsTheMenu) {
  vesk::testing::security(t.state()).lock()->config.enabled = true;
  t.fake.shell.click_tray_item("lock-app");
  EXPECT_TRUE(vesk::testing::security(t.state()).lock()->locked);
  // The click has just posted the rebuild; the shell's menu changes when the queue is pumped.
  t.fake.shell.pump();
  EXPECT_EQ(t.fake.shell.tray_menu()[5].children[0].id, "resume-locked");
}

TEST_F(Tray, QuitExitsWithZeroAndUnknownIdsDoNothing) {
  // These ids fail at different steps: "resume:x" and "resume:-1" don't parse, "resume:99" parses
  // but has no entry, and "resume" and "bogus" match no branch.
  for (const char* id : {"", "resume", "resume:", "resume:x", "resume:-1", "resume:99", "bogus"}) t.fake.shell.click_tray_item(id);
  EXPECT_FALSE(t.fake.shell.exit_code().has_value());
  EXPECT_TRUE(t.fake.shell.events().empty());
  // Quit comes last because the checks above need an exit code that is still unset.
  t.fake.shell.click_tray_item("quit");
  EXPECT_EQ(t.fake.shell.exit_code(), 0);
}

TEST_F(Tray, OnlyALeftClickOnTheIconShowsMain) {
  // Main has to stay hidden through these clicks, otherwise the left click at the end would prove
  // nothing.
  for (auto click : {platform::TrayClick::Right, platform::TrayClick::Double, platform::TrayClick::Middle}) {
    t.fake.shell.click_tray_icon(click);
    EXPECT_FALSE(t.fake.shell.window("main")->visible);
  }
  t.fake.shell.click_tray_icon(platform::TrayClick::Left);
  EXPECT_TRUE(t.fake.shell.window("main")->visible);
}

TEST(ResumeIndex, ParsesUnsignedDecimalWithOptionalPlus) {
  // "007" is read as decimal 7, and the last case is refused because it doesn't fit in size_t.
  const std::pair<const char*, std::optional<std::size_t>> cases[] = {
      {"0", 0}, {"2", 2}, {"+1", 1}, {"007", 7}, {"", std::nullopt}, {"+", std::nullopt}, {"-1", std::nullopt},
      {"1a", std::nullopt}, {" 1", std::nullopt}, {"++1", std::nullopt}, {"99999999999999999999999", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_resume_index(text), expected) << '"' << text << '"';
}

TEST_F(Tray, IdleLockPassRebuildsTheMenuEveryThirdPass) {
  // Counts the shell's menu replacements by their recorded call; creating the icon in the fixture
  // isn't one of them.
  auto rebuilds = [&] {
    const auto calls = t.fake.shell.calls();
    return std::count(calls.begin(), calls.end(), "set_tray_menu vesk");
  };
  for (std::uint32_t pass = 1; pass <= 6; ++pass) {
    idle_lock_pass(*t.app, pass);
    t.fake.shell.pump();
  }
  // Passes 3 and 6 are the multiples of three among the six.
  EXPECT_EQ(rebuilds(), 2);
}

TEST_F(Tray, IdlePassLocksTheAppOnceItsTimeHasPassed) {
  {
    // The inner block releases the security guard before the pass, which needs the same mutex to
    // check the idle time.
    auto security = vesk::testing::security(t.state()).lock();
    security->config.enabled = true;
    security->config.idle_minutes = 1;
    security->last_activity = t.fake.clock.now();
  }
  // Two minutes pass against a limit of one. Pass number 1 doesn't refresh the sessions, so the
  // lock comes from the auto-lock check.
  t.fake.clock.advance(std::chrono::minutes(2));
  idle_lock_pass(*t.app, 1);
  EXPECT_TRUE(vesk::testing::security(t.state()).lock()->locked);
}

TEST_F(Tray, FailedRebuildKeepsTheOldMenu) {
  const auto before = t.fake.shell.tray_menu();
  // Makes the shell refuse the next replacement; the build itself succeeds.
  t.fake.shell.fail_next("set_tray_menu");
  set_tray_menu(*t.app);
  EXPECT_EQ(t.fake.shell.tray_menu().size(), before.size());
}

}  // namespace
}  // namespace vesk::app

namespace vesk::app {
namespace {

TEST(TrayResume, MenuListsTheNewestClaudeSessionOfTheHome) {
  testing::TempDir dir;
  // Set up before the test app, so the app finds this temporary home and not the user's own.
  const vesk::testing::IsolatedHome isolated(dir.path());
  const auto project = dir.path() / "home/.claude/projects/-w-shop";
  testing::write_file(project / "s1.jsonl",
                      R"({"type":"user","cwd":"/w/shop","sessionId":"s1","message":{"role":"user","content":"Fix the checkout"},"timestamp":"2026-01-01T00:00:00Z"})"
                      "\n");
  testing::TestApp t;
  EXPECT_EQ(build_tray_menu(*t.app)->at(5).children[0].id, "resume-none");  // nothing listed on the main thread
  // Lists the sessions right here on the test's thread; the pump then stores them and rebuilds the
  // menu.
  refresh_tray_sessions(*t.app);
  t.fake.shell.pump();
  auto menu = build_tray_menu(*t.app);
  ASSERT_TRUE(menu.has_value());
  const auto& resume = (*menu)[5].children;
  ASSERT_EQ(resume.size(), 1u);
  EXPECT_EQ(resume[0].id, "resume:0");
  // "shop" comes from the `cwd` inside the record, "/w/shop", and not from the name of the folder
  // holding the file.
  EXPECT_EQ(resume[0].text, "Claude: Fix the checkout  ·  shop");
  EXPECT_EQ(agents::Sessions::resume_list(*t.app).size(), 1u);
}

}  // namespace
}  // namespace vesk::app

namespace vesk::app {
namespace {

TEST(TrayResume, BusySessionCachesKeepTheLastListInsteadOfWaiting) {
  testing::TestApp t;
  agents::Sessions::set_resume_list(*t.app, {core::RecentSession{"/w/a", "s1", "Claude: a  ·  a", "claude"}});
  // Held until the test ends. A refresh that waited for this cache would block the very thread
  // that holds it, so finishing at all is part of the proof.
  auto held = testing::claude(t.state()).lock();  // a long search holds the cache
  refresh_tray_sessions(*t.app);
  t.fake.shell.pump();
  auto menu = build_tray_menu(*t.app);
  ASSERT_TRUE(menu.has_value());
  ASSERT_EQ((*menu)[5].children.size(), 1u);
  EXPECT_EQ((*menu)[5].children[0].text, "Claude: a  ·  a");
}

}  // namespace
}  // namespace vesk::app
