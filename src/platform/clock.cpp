/*
 * Turns system clock time into whole Unix milliseconds.
 */
#include "platform/clock.hpp"

namespace vesk::platform {

std::int64_t to_unix_ms(std::chrono::system_clock::time_point t) {
  const auto since = t.time_since_epoch();
  if (since.count() < 0) return 0;
  // The cast truncates toward zero, which equals floor here because negative values have already
  // returned.
  return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

std::int64_t SystemClock::now_ms() { return to_unix_ms(std::chrono::system_clock::now()); }

}  // namespace vesk::platform
