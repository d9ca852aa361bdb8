/*
 * Drives a fake clock up to, past and behind the idle limits and checks what the idle functions do
 * to the state they are given. The state tests stamp a start time, move the clock and call the
 * check, which changes that state itself: when it fires, the key is gone. Order matters within a
 * test, because a state that has fired stays locked for the checks after it.
 */
#include "core/idle.hpp"

#include <gtest/gtest.h>

#include "core/lockbox_state.hpp"
#include "core/security_state.hpp"
#include "core/keys.hpp"
#include "platform/fake/fake_services.hpp"
#include "util/random.hpp"

namespace vesk::core {
namespace {

using namespace std::chrono_literals;

struct AppIdle : ::testing::Test {
  platform::fake::FakeClock clock;
  SecurityState state;
  void SetUp() override {
    state.config.enabled = true;
    state.config.idle_minutes = 15;
    state.last_activity = clock.now();
    state.data_key = util::random_bytes(32);
  }
};

TEST_F(AppIdle, LocksOnlyStrictlyAfterTheLimit) {
  clock.advance(900s);
  EXPECT_FALSE(app_idle_check(state, clock));
  EXPECT_FALSE(state.locked);
  // At 900 s plus 100 ns a comparison in whole milliseconds would still read 900,000 and not fire,
  // so this holds the check to the clock's full resolution.
  clock.set(clock.now() + 100ns);
  EXPECT_TRUE(app_idle_check(state, clock));
  EXPECT_TRUE(state.locked);
  EXPECT_FALSE(state.data_key);
  EXPECT_FALSE(app_idle_check(state, clock)) << "already locked: fires once";
}

TEST_F(AppIdle, NeverFiresWhenOffUnlimitedOrTheClockWentBack) {
  struct Case {
    const char* name;
    bool enabled;
    std::uint32_t minutes;
    std::chrono::milliseconds step;
  } cases[] = {
      {"lock off", false, 15, 24h},
      {"idle 0", true, 0, 24h},
      {"clock set back", true, 1, -24h},
      // A limit of 2^32 - 1 minutes does not fit in nanoseconds: it must not wrap and fire at once.
      {"largest limit", true, 4294967295u, 24h},
      {"limit just past 292 years", true, 153'722'868u, 24h},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stamps last_activity again at the clock's present time, so a 24 h step in one case does not
    // add to the next. 153,722,868 minutes are 9,223,372,080 s, just over the 9,223,372,036 s that
    // 64-bit nanoseconds can hold.
    SetUp();
    state.config.enabled = c.enabled;
    state.config.idle_minutes = c.minutes;
    clock.advance(c.step);
    EXPECT_FALSE(app_idle_check(state, clock));
    EXPECT_FALSE(state.locked);
    EXPECT_TRUE(state.data_key);
  }
}

TEST(LockboxIdle, LocksOnlyStrictlyAfterItsAutoLock) {
  platform::fake::FakeClock clock;
  LockboxState vault;
  vault.auto_lock = 60s;
  vault.last_use = clock.now();
  vault.key = util::random_bytes(32);
  clock.advance(60s);
  EXPECT_FALSE(lockbox_idle_check(vault, clock));
  clock.set(clock.now() + 100ns);
  EXPECT_TRUE(lockbox_idle_check(vault, clock));
  EXPECT_FALSE(vault.key);

  LockboxState huge;
  huge.auto_lock = std::chrono::seconds(std::int64_t{4294967295} * 60);
  huge.last_use = clock.now();
  huge.key = util::random_bytes(32);
  clock.advance(1h);
  EXPECT_FALSE(lockbox_idle_check(huge, clock));
  EXPECT_TRUE(huge.key);
}

TEST(IdleArithmetic, RemainingTruncatesAndFloorsAtZero) {
  EXPECT_EQ(remaining_ms(0ns, 900s), 900'000);
  // 899,999.999999 ms are left, and the fraction is dropped rather than rounded up.
  EXPECT_EQ(remaining_ms(1ns, 900s), 899'999);
  EXPECT_EQ(remaining_ms(900s, 900s), 0);
  EXPECT_EQ(remaining_ms(901s, 900s), 0);
  EXPECT_EQ(remaining_ms(0ns, std::chrono::seconds(std::int64_t{4294967295} * 60)),
            std::int64_t{4294967295} * 60'000);
}

TEST_F(AppIdle, ItemDataKeyFollowsTheLock) {
  state.config.encrypt_data = false;
  auto none = item_data_key(state, clock);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  state.config.encrypt_data = true;
  auto key = item_data_key(state, clock);
  // Two layers are tested: the outer result says the app is not locked, the inner optional that
  // there is a key to seal with.
  ASSERT_TRUE(key && *key);
  EXPECT_EQ(**key, *state.data_key);

  clock.advance(901s);
  auto locked = item_data_key(state, clock);
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error().text(), "Vesk is locked.");
  EXPECT_TRUE(state.locked) << "the idle check ran first";
}

}  // namespace
}  // namespace vesk::core
