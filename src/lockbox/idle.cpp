/*
 * Measures idle time by the wall clock and, once a limit is exceeded, drops the key from the
 * state, so the check itself performs the lock.
 */
#include "lockbox/idle.hpp"

#include "lockbox/lockbox_state.hpp"
#include "lockbox/security_state.hpp"
#include "platform/clock.hpp"

namespace vesk::lockbox {

std::chrono::nanoseconds elapsed_since(platform::Clock& clock, std::chrono::system_clock::time_point since) {
  const auto now = clock.now();
  if (since >= now) return std::chrono::nanoseconds::zero();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now - since);
}

bool app_idle_check(SecurityState& state, platform::Clock& clock) {
  // Zero idle minutes means no limit, not an immediate lock.
  if (!state.config.enabled || state.locked || state.config.idle_minutes == 0) return false;
  const auto limit = std::chrono::minutes(state.config.idle_minutes);
  if (elapsed_since(clock, state.last_activity) <= limit) return false;
  state.locked = true;
  state.data_key.reset();  // SecureBytes wipes on drop
  return true;
}

bool lockbox_idle_check(LockboxState& state, platform::Clock& clock) {
  // Must precede the dereference of `auto_lock`; without a key the lockbox is locked already.
  if (!state.auto_lock || !state.key) return false;
  if (elapsed_since(clock, state.last_use) <= *state.auto_lock) return false;
  state.key.reset();
  return true;
}

}  // namespace vesk::lockbox
