/*
 * Measures idle time on the wall clock and drops the app's or the lockbox's key once its limit has
 * passed. Both checks go through elapsed_since and idle_longer_than, and change the state only
 * when they lock.
 */
#include "core/idle.hpp"

#include "core/lockbox_state.hpp"
#include "core/security_state.hpp"
#include "platform/clock.hpp"

namespace vesk::core {

std::chrono::nanoseconds elapsed_since(platform::Clock& clock, std::chrono::system_clock::time_point since) {
  const auto now = clock.now();
  if (since >= now) return std::chrono::nanoseconds::zero();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now - since);
}

// Limits reach 2^32 minutes, which overflows a count of nanoseconds: compare in 128 bits.
bool idle_longer_than(std::chrono::nanoseconds elapsed, std::chrono::seconds limit) {
  const __int128 limit_ns = static_cast<__int128>(limit.count()) * 1'000'000'000;
  return static_cast<__int128>(elapsed.count()) > limit_ns;
}

// The cut to whole milliseconds can give 0 just before the limit passes: with 60 s and 59.9995 s
// elapsed, 500,000 ns remain, which is 0 ms, while idle_longer_than is still false.
std::int64_t remaining_ms(std::chrono::nanoseconds elapsed, std::chrono::seconds limit) {
  const __int128 left_ns = static_cast<__int128>(limit.count()) * 1'000'000'000 - elapsed.count();
  if (left_ns <= 0) return 0;
  return static_cast<std::int64_t>(left_ns / 1'000'000);
}

bool app_idle_check(SecurityState& state, platform::Clock& clock) {
  // Zero minutes turns idle locking off.
  if (!state.config.enabled || state.locked || state.config.idle_minutes == 0) return false;
  const auto limit = std::chrono::seconds(std::int64_t{state.config.idle_minutes} * 60);
  if (!idle_longer_than(elapsed_since(clock, state.last_activity), limit)) return false;
  state.locked = true;
  state.data_key.reset();  // SecureBytes wipes on drop
  return true;
}

bool lockbox_idle_check(LockboxState& state, platform::Clock& clock) {
  // Without a key the lockbox is already locked.
  if (!state.auto_lock || !state.key) return false;
  if (!idle_longer_than(elapsed_since(clock, state.last_use), *state.auto_lock)) return false;
  state.key.reset();
  return true;
}

}  // namespace vesk::core
