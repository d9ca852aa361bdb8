/*
 * Tests start-up and the window behaviour that follows it, with a fake shell that records windows,
 * events and calls. The Startup fixture runs start_app itself in a home folder of its own, while
 * WindowEvents starts from a ready TestApp and adds the real handlers. Tests then play the
 * desktop's part by requesting a close or pressing a shortcut, and look at the window, the lock
 * and the exit code. The last test sends raw argument text to the commands as a page would.
 */
#include <gtest/gtest.h>
#include <optional>

#include "app/startup.hpp"
#include "app/window_events.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/runtime.hpp"
#include "platform/fake/fake_platform.hpp"
#include "testing/key_state.hpp"
#include "testing/page_command.hpp"
#include "testing/test_app.hpp"
#include "core/settings_owner.hpp"
#include "testing/settings_state.hpp"

namespace vesk::app {
namespace {

using testing::TempDir;

platform::WindowOptions main_window() {
  platform::WindowOptions w;
  w.label = "main";
  w.visible = true;  // start_app must create it hidden whatever it is given
  return w;
}

// The member isolated_ is declared ahead of dir but needs its path, so it is an optional filled in
// the constructor body, when dir exists. Members are destroyed in reverse order, so dir goes
// before the environment is restored.
class Startup : public ::testing::Test {
  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
 protected:
  Startup() { isolated_.emplace(dir.path()); }
  TempDir dir;
  platform::fake::FakePlatform fake;
  core::Runtime runtime{2, 1};
};

TEST_F(Startup, CreatesHiddenMainDataFolderAndTray) {
  core::App app(fake.platform(), runtime);
  // The last argument keeps the worker threads off, so the fallback can't show main while the test
  // checks that it is hidden.
  ASSERT_TRUE(start_app(app, main_window(), false));
  ASSERT_TRUE(fake.shell.window("main").has_value());
  EXPECT_FALSE(fake.shell.window("main")->visible);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "home/.local/share/app.vesk.desktop/vesk.db"));
  ASSERT_NE(app.state(), nullptr);
  EXPECT_EQ(fake.shell.tray_menu().size(), 10u);
  EXPECT_EQ(fake.shell.registered_shortcuts().size(), 2u);
}

TEST_F(Startup, ShortcutFailureIsPrintedAndStartUpGoesOn) {
  core::App app(fake.platform(), runtime);
  // The refusal must cost only the shortcuts: the tray is still built, and the ids can be read but
  // are both empty.
  fake.shell.fail_next("register_shortcut", "held by another program");
  ASSERT_TRUE(start_app(app, main_window(), false));
  EXPECT_TRUE(fake.shell.registered_shortcuts().empty());
  EXPECT_EQ(fake.shell.tray_menu().size(), 10u);
  const auto ids = core::SettingsOwner::shortcut_ids(app);
  ASSERT_TRUE(ids.has_value());
  EXPECT_FALSE(ids->main.has_value());
  EXPECT_FALSE(ids->quick.has_value());
}

TEST_F(Startup, TrayFailureEndsStartUp) {
  core::App app(fake.platform(), runtime);
  fake.shell.fail_next("create_tray", "no tray here");
  auto ok = start_app(app, main_window(), false);
  ASSERT_FALSE(ok);
  EXPECT_EQ(ok.error().text(), "no tray here");
}

TEST_F(Startup, DataFolderThatCannotBeMadeEndsStartUp) {
  testing::write_file(dir.path() / "blocked", "a file, not a folder");
  // Points the data location at a regular file, so no folder can be made below it.
  const testing::ScopedEnv data("XDG_DATA_HOME", (dir.path() / "blocked").string());
  core::App app(fake.platform(), runtime);
  EXPECT_FALSE(start_app(app, main_window(), false));
}

// Close requests, second launches and the fallback, over a running app.
class WindowEvents : public ::testing::Test {
 protected:
  WindowEvents() { install_handlers(*t.app); }
  // Writes straight into the state in memory. Nothing is stored and no shortcut is registered
  // again, unlike with settings_set. Each lock is taken in turn, the settings one being released
  // at the end of its own statement.
  void settings(bool close_to_tray, bool lock_on_hide, bool app_lock = true) {
    vesk::testing::settings(t.state()).lock()->close_to_tray = close_to_tray;
    auto security = vesk::testing::security(t.state()).lock();
    security->config.lock_on_hide = lock_on_hide;
    security->config.enabled = app_lock;
  }
  bool has_event(const std::string& name) {
    for (const auto& e : t.fake.shell.events())
      if (e.event == name) return true;
    return false;
  }
  testing::TestApp t;
};

// Walks through all four combinations. Lock-on-hide matters only when closing hides the window:
// with close-to-tray off the program exits with code 0 and nothing is locked, while with both on
// the close is prevented, the window hidden and the app locked.
TEST_F(WindowEvents, ClosingMainFollowsCloseToTrayAndLockOnHide) {
  struct Case {
    bool close_to_tray, lock_on_hide;
    bool prevented, exits, locks;
  };
  const Case cases[] = {
      {false, false, false, true, false},
      {false, true, false, true, false},
      {true, false, true, false, false},
      {true, true, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "closeToTray " << c.close_to_tray << " lockOnHide " << c.lock_on_hide);
    // A new app for each case, since an exit code or a lock would carry over into the next one.
    testing::TestApp fresh;
    install_handlers(*fresh.app);
    vesk::testing::settings(fresh.state()).lock()->close_to_tray = c.close_to_tray;
    {
      // The inner block releases this lock before the close request, whose handler works on the
      // same security state.
      auto security = vesk::testing::security(fresh.state()).lock();
      security->config.lock_on_hide = c.lock_on_hide;
      security->config.enabled = true;
    }
    // The three flags are visible, focused and minimised.
    fresh.fake.shell.set_window_state("main", true, true, false);
    EXPECT_EQ(fresh.fake.shell.request_close("main"), c.prevented);
    // No exit at all and an exit with another code both compare unequal to 0.
    EXPECT_EQ(fresh.fake.shell.exit_code() == std::optional<int>(0), c.exits);
    if (c.prevented) EXPECT_FALSE(fresh.fake.shell.window("main")->visible);
    EXPECT_EQ(vesk::testing::security(fresh.state()).lock()->locked, c.locks);
  }
}

TEST_F(WindowEvents, ClosingQuickOnlyHidesItAndOtherWindowsCloseNormally) {
  platform::WindowOptions quick;
  quick.label = "quick";
  ASSERT_TRUE(t.fake.shell.create_window(quick));
  EXPECT_TRUE(t.fake.shell.request_close("quick"));
  // Still there after the close request, only hidden, so it can be shown again.
  EXPECT_TRUE(t.fake.shell.window("quick").has_value());
  EXPECT_FALSE(t.fake.shell.window("quick")->visible);
  // No window with this label was created: the label alone decides, and false lets the close go
  // ahead.
  EXPECT_FALSE(on_close_requested(*t.app, "sticky-abc"));
  EXPECT_FALSE(t.fake.shell.exit_code().has_value());
}

TEST_F(WindowEvents, SecondLaunchShowsAndFocusesHiddenOrMinimisedMain) {
  t.fake.shell.set_window_state("main", false, false, true);
  on_second_instance(*t.app);
  const auto w = t.fake.shell.window("main");
  EXPECT_TRUE(w->visible);
  EXPECT_TRUE(w->focused);
  EXPECT_FALSE(w->minimized);
}

TEST_F(WindowEvents, FallbackShowsOnlyAHiddenMainAndIgnoresAFailedQuestion) {
  // When the shell can't say whether main is visible, it is left alone. The failure applies to one
  // question, so the second call shows the window.
  t.fake.shell.fail_next("is_visible");
  show_main_if_hidden(*t.app);
  EXPECT_FALSE(t.fake.shell.window("main")->visible);
  show_main_if_hidden(*t.app);
  EXPECT_TRUE(t.fake.shell.window("main")->visible);
  EXPECT_FALSE(t.fake.shell.window("main")->focused);  // shown, not focused
  const auto calls = t.fake.shell.calls();
  // Compares the number of show calls before and after, since asking to show an already visible
  // window would leave no trace in its state.
  const auto shows = std::count(calls.begin(), calls.end(), "show main");
  show_main_if_hidden(*t.app);
  const auto later = t.fake.shell.calls();
  EXPECT_EQ(std::count(later.begin(), later.end(), "show main"), shows);
}

TEST_F(WindowEvents, MainShortcutTogglesMainAndReleasesDoNothing) {
  const auto ids = core::SettingsOwner::shortcut_ids(*t.app);
  ASSERT_TRUE(ids.has_value() && ids->main.has_value());
  t.fake.shell.set_window_state("main", true, true, false);
  // A release, marked by false, must leave the focused window visible.
  t.fake.shell.press_shortcut(*ids->main, false);
  EXPECT_TRUE(t.fake.shell.window("main")->visible);
  // Visible and focused hides; the next press finds it hidden, so it shows and focuses it.
  t.fake.shell.press_shortcut(*ids->main);
  EXPECT_FALSE(t.fake.shell.window("main")->visible);
  t.fake.shell.press_shortcut(*ids->main);
  EXPECT_TRUE(t.fake.shell.window("main")->visible);
  EXPECT_TRUE(t.fake.shell.window("main")->focused);
  // Visible but behind another window: brought forward, not hidden.
  t.fake.shell.set_window_state("main", true, false, false);
  t.fake.shell.press_shortcut(*ids->main);
  EXPECT_TRUE(t.fake.shell.window("main")->visible);
}

TEST_F(WindowEvents, MainShortcutLocksWhenLockOnHide) {
  // Close-to-tray is off here, yet the shortcut still hides and locks: that setting governs
  // closing, not the shortcut.
  settings(false, true);
  const auto ids = core::SettingsOwner::shortcut_ids(*t.app);
  t.fake.shell.set_window_state("main", true, true, false);
  t.fake.shell.press_shortcut(*ids->main);
  EXPECT_TRUE(vesk::testing::security(t.state()).lock()->locked);
  EXPECT_TRUE(has_event("vesk://app-locked"));
}

TEST(PageCommands, UnknownNamesBadArgumentsAndReplies) {
  testing::TestApp t;
  struct Case {
    const char* name;
    const char* args;
    bool ok;
    const char* body;  // whole body, or empty to skip
  };
  // Arguments that are not an object, can't be parsed or repeat a key all get the same message.
  // Empty text is accepted and counts as no arguments. Error bodies are JSON strings, which is why
  // the expected text includes the quotes.
  const Case cases[] = {
      {"no_such_command", "{}", false, R"("Command no_such_command not found")"},
      {"app_info", "[1]", false, R"("Bad data: the arguments of app_info must be a JSON object")"},
      {"app_info", "{not json", false, R"("Bad data: the arguments of app_info must be a JSON object")"},
      // A key given twice fails the reading of the arguments instead of taking the last value.
      {"vault_import", R"({"entries":[{"title":"a","title":"b"}]})", false,
       R"("Bad data: the arguments of vault_import must be a JSON object")"},
      {"app_info", R"({"a":1,"a":1})", false,
       R"("Bad data: the arguments of app_info must be a JSON object")"},
      {"app_info", "", true, ""},
      {"settings_get", "{}", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.args);
    // An empty result would mean no reply came; a refused command still replies, with first set to
    // false.
    const auto got = testing::send_page_command(t, c.name, c.args);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->first, c.ok);
    // Tests the first character, so an empty expected body skips the comparison.
    if (*c.body) EXPECT_EQ(got->second, c.body);
  }
}

}  // namespace
}  // namespace vesk::app
