#pragma once
// The two idle predicates and the wall-clock measure they share. Callers hold the state's mutex.

#include <chrono>
#include <cstdint>

namespace vesk::platform {
class Clock;
}

namespace vesk::core {

struct LockboxState;
struct SecurityState;

// Now minus `since`; zero when `since` lies in the future (a clock set back is no idle time).
std::chrono::nanoseconds elapsed_since(platform::Clock& clock, std::chrono::system_clock::time_point since);

// Whether `elapsed` is strictly longer than `limit`. Exact for any limit: a limit too long to
// count in nanoseconds is never passed.
bool idle_longer_than(std::chrono::nanoseconds elapsed, std::chrono::seconds limit);

// Whole milliseconds from `elapsed` to `limit` (truncated), 0 once the limit has passed.
std::int64_t remaining_ms(std::chrono::nanoseconds elapsed, std::chrono::seconds limit);

// Locks the app when its idle limit has strictly passed; true when it locked just now.
bool app_idle_check(SecurityState& state, platform::Clock& clock);

// Locks the lockbox when its auto-lock time has strictly passed; true when it locked just now.
bool lockbox_idle_check(LockboxState& state, platform::Clock& clock);

}  // namespace vesk::core
