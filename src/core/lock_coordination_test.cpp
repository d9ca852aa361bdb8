/*
 * Runs the locks through a whole test app with a fake clock and shell, and checks the keys, the
 * windows and the events sent. The tests set the lock state directly, move the clock or press a
 * shortcut, then read the result back. Events pile up in the fake shell during a test, so `sent`
 * returns everything since its start and a later call can prove that nothing was added.
 */
#include "core/lock_coordination.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <sodium.h>

#include <thread>

#include "core/shortcuts.hpp"
#include "testing/key_state.hpp"
#include "testing/test_app.hpp"

namespace vesk::core {
namespace {

using namespace std::chrono_literals;

util::SecureBytes random_key() {
  util::SecureBytes key(32);
  randombytes_buf(key.data(), key.size());
  return key;
}

class LockCoordination : public ::testing::Test {
 protected:
  void SetUp() override {
    isolated_.emplace(home.path());
    t->fake.shell.set_window_state("main", true, true, false);
    // "quick" and "sticky-abc" are windows that a lock may hide. "sticky" and "stickyabc" just
    // miss the prefix, and catch a match that leaves out the hyphen.
    for (const char* label : {"quick", "sticky-abc", "sticky", "stickyabc"}) {
      platform::WindowOptions o;
      o.label = label;
      o.focus = false;
      ASSERT_TRUE(t->fake.shell.create_window(o));
    }
    // The lockbox starts unlocked, so a missing key later in a test means that something locked
    // it.
    vesk::testing::vault(t->state()).lock()->key = random_key();
  }
  // Starts the idle period at the fake clock's present time, so a test can count its advance from
  // zero. The handle ends with the function, before the code under test needs the same state.
  void enable_app_lock(std::uint32_t minutes) {
    auto security = vesk::testing::security(t->state()).lock();
    security->config.enabled = true;
    security->config.idle_minutes = minutes;
    security->last_activity = t->fake.clock.now();
    security->data_key = random_key();
  }
  // The label must belong to an existing window, as the result is dereferenced unchecked.
  bool visible(const std::string& label) { return t->fake.shell.window(label)->visible; }
  // Also checks that the events went to every window without a payload, so it does not suit a test
  // that expects a targeted event.
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (const auto& e : t->fake.shell.events()) {
      EXPECT_FALSE(e.target.has_value()) << e.event << " goes to every window";
      EXPECT_EQ(e.payload, "null");
      out.push_back(e.event);
    }
    return out;
  }

  testing::TempDir home;
  std::unique_ptr<testing::TestApp> t = std::make_unique<testing::TestApp>();
  // Last, so it is dropped first and nothing set up after it outlives its restore.
  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
};

TEST_F(LockCoordination, AppIdleLocksOnlyPastTheLimit) {
  enable_app_lock(5);
  t->fake.clock.advance(5min);
  EXPECT_FALSE(check_auto_lock(*t->app)) << "exactly at the limit the app stays open";
  EXPECT_TRUE(vesk::testing::vault(t->state()).lock()->key.has_value());
  EXPECT_TRUE(sent().empty());

  // One millisecond past 300,000 is enough. The checks that follow cover the full effect of an app
  // lock, including the windows it must leave alone.
  t->fake.clock.advance(1ms);
  EXPECT_TRUE(check_auto_lock(*t->app));
  EXPECT_TRUE(vesk::testing::security(t->state()).lock()->locked);
  EXPECT_FALSE(vesk::testing::security(t->state()).lock()->data_key.has_value());
  EXPECT_FALSE(vesk::testing::vault(t->state()).lock()->key.has_value()) << "the lockbox locks with the app";
  EXPECT_FALSE(visible("quick"));
  EXPECT_FALSE(visible("sticky-abc"));
  EXPECT_TRUE(visible("sticky")) << "only labels starting with sticky- are notes";
  EXPECT_TRUE(visible("stickyabc"));
  EXPECT_TRUE(visible("main"));
  EXPECT_EQ(sent(), std::vector<std::string>{"vesk://app-locked"});

  // Already locked: the app predicate does not fire again, the result stays true.
  EXPECT_TRUE(check_auto_lock(*t->app));
  EXPECT_EQ(sent().size(), 1u);
}

TEST_F(LockCoordination, TheGateRefusesCommandsOnceTheIdleLimitPassed) {
  enable_app_lock(1);
  t->fake.clock.advance(1min + 1ms);
  // No check is called by hand here: the command itself has to notice that the limit passed, lock
  // the app and then refuse.
  EXPECT_EQ(t->call("items_list").error(), "Vesk is locked.");
  EXPECT_EQ(sent(), std::vector<std::string>{"vesk://app-locked"});
  // app_info still answers while the app is locked, so the gate does not refuse commands across
  // the board.
  EXPECT_TRUE(t->call("app_info").ok);
}

TEST_F(LockCoordination, LockboxIdleLocksOnlyTheLockbox) {
  {
    auto vault = vesk::testing::vault(t->state()).lock();
    vault->auto_lock = 10min;
    vault->last_use = t->fake.clock.now();
  }
  t->fake.clock.advance(10min);
  // This call comes exactly at the limit and must not count as a use of the lockbox. If it did,
  // the 1 ms step below would start from a fresh period and lock nothing.
  EXPECT_TRUE(t->call("items_list").ok);
  EXPECT_TRUE(vesk::testing::vault(t->state()).lock()->key.has_value());
  t->fake.clock.advance(1ms);
  EXPECT_TRUE(t->call("items_list").ok);
  EXPECT_FALSE(vesk::testing::vault(t->state()).lock()->key.has_value());
  EXPECT_FALSE(visible("quick"));
  // Sticky windows belong to the app lock, so they stay when just the lockbox locks.
  EXPECT_TRUE(visible("sticky-abc"));
  EXPECT_EQ(sent(), std::vector<std::string>{"vesk://vault-locked"});
}

TEST_F(LockCoordination, IdleLimitsOfZeroNeverFire) {
  enable_app_lock(0);
  // The two halves express "no limit" differently: zero minutes for the app, an empty optional for
  // the lockbox.
  vesk::testing::vault(t->state()).lock()->auto_lock.reset();
  t->fake.clock.advance(24h * 365);
  EXPECT_FALSE(check_auto_lock(*t->app));
  EXPECT_TRUE(vesk::testing::vault(t->state()).lock()->key.has_value());
  EXPECT_TRUE(sent().empty());
}

// With no app lock there is nothing to lock but the lockbox, so the app stays unlocked and the
// event names the vault.
TEST_F(LockCoordination, LockAppWithTheAppLockOffLocksTheLockboxAndSaysSo) {
  lock_app(*t->app);
  EXPECT_FALSE(vesk::testing::security(t->state()).lock()->locked);
  EXPECT_FALSE(vesk::testing::vault(t->state()).lock()->key.has_value());
  EXPECT_FALSE(visible("quick"));
  EXPECT_TRUE(visible("sticky-abc"));
  lock_app(*t->app);  // the lockbox is already locked: the event still goes out
  EXPECT_EQ(sent(), (std::vector<std::string>{"vesk://vault-locked", "vesk://vault-locked"}));
}

TEST_F(LockCoordination, LockAppFromAWorkerHandsTheWindowsToTheMainThread) {
  enable_app_lock(15);
  std::thread worker([&] { lock_app(*t->app); });
  worker.join();
  EXPECT_TRUE(vesk::testing::security(t->state()).lock()->locked);
  // Window work from another thread is queued for the main thread, and pump runs that queue. The
  // lock itself is checked before the pump because it must not wait for the queue.
  t->fake.shell.pump();
  EXPECT_FALSE(visible("quick"));
  EXPECT_FALSE(visible("sticky-abc"));
  EXPECT_EQ(sent(), std::vector<std::string>{"vesk://app-locked"});
}

class GlobalShortcut : public LockCoordination {
 protected:
  // Looks the id up at each press rather than assuming a number. The fallback of 0 lets a test
  // with a missing id fail on the expectation instead of throwing.
  std::uint32_t id_of(bool quick) {
    auto ids = *t->app->shortcut_ids().lock();
    EXPECT_TRUE(ids.has_value());
    auto id = quick ? ids->quick : ids->main;
    EXPECT_TRUE(id.has_value());
    return id.value_or(0);
  }
  void press(bool quick, bool pressed = true) { t->fake.shell.press_shortcut(id_of(quick), pressed); }
  // Shown means visible, focused and not minimised together; a window behind another does not
  // count.
  bool main_shown() {
    auto w = *t->fake.shell.window("main");
    return w.visible && w.focused && !w.minimized;
  }
};

// The shortcut hides the window when it is fully shown and brings it forward otherwise. The
// minimised case is also marked visible and focused, so those two flags alone cannot decide.
TEST_F(GlobalShortcut, MainShortcutTogglesTheMainWindow) {
  const struct {
    const char* name;
    bool visible, focused, minimized;
    bool shown_after;
  } cases[] = {
      {"visible and focused", true, true, false, false},
      {"hidden", false, false, false, true},
      {"behind another window", true, false, false, true},
      {"minimised", true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t->fake.shell.set_window_state("main", c.visible, c.focused, c.minimized);
    // The release comes first, while the window is still in its starting state, so an action on
    // release would show up before the real press.
    press(false, false);
    EXPECT_EQ(t->fake.shell.window("main")->minimized, c.minimized) << "a release does nothing";
    press(false);
    EXPECT_EQ(main_shown(), c.shown_after);
    // main_shown is also false for a window that merely lost focus, so being hidden is checked
    // separately.
    if (!c.shown_after) {
      EXPECT_FALSE(t->fake.shell.window("main")->visible);
    }
  }
  t->fake.shell.set_window_state("main", true, true, false);
  // The window is in fact focused, and a working query would make the press hide it. With the
  // failed query read as "not focused", the press shows it instead.
  t->fake.shell.fail_next("is_focused");
  press(false);
  EXPECT_TRUE(main_shown()) << "a failed query counts as false";
  EXPECT_TRUE(sent().empty()) << "lockOnHide is off";
  EXPECT_TRUE(vesk::testing::vault(t->state()).lock()->key.has_value());
}

TEST_F(GlobalShortcut, HidingByShortcutLocksWhenLockOnHideIsOn) {
  enable_app_lock(15);
  // Set after enable_app_lock, which leaves this flag alone. The clock does not move, so the lock
  // that follows comes from hiding the window and not from the idle limit.
  vesk::testing::security(t->state()).lock()->config.lock_on_hide = true;
  press(false);
  EXPECT_FALSE(t->fake.shell.window("main")->visible);
  EXPECT_TRUE(vesk::testing::security(t->state()).lock()->locked);
  EXPECT_EQ(sent(), std::vector<std::string>{"vesk://app-locked"});
}

TEST_F(GlobalShortcut, QuickShortcutOpensTheQuickWindowWhateverTheLock) {
  // Locked by hand, without a configured limit, to show that the shortcut does not ask about the
  // lock.
  vesk::testing::security(t->state()).lock()->locked = true;
  t->fake.shell.set_window_state("quick", false, false, false);
  press(true, false);
  EXPECT_FALSE(t->fake.shell.window("quick")->visible);
  press(true);
  EXPECT_TRUE(t->fake.shell.window("quick")->visible);
  EXPECT_TRUE(t->fake.shell.window("quick")->focused);
  EXPECT_TRUE(t->fake.shell.window("main")->visible) << "the main window is left on screen";
  // Read straight from the shell because this event is aimed at the quick window, which `sent`
  // would report as a failure.
  auto events = t->fake.shell.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, "vesk://quick-open");
  EXPECT_EQ(events[0].target, "quick");
}

}  // namespace
}  // namespace vesk::core
