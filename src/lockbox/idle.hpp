#pragma once
// The two idle predicates and the wall-clock measure they share. Callers hold the state's mutex.

#include <chrono>

namespace vesk::platform {
class Clock;
}

namespace vesk::lockbox {

struct LockboxState;
struct SecurityState;

// Now minus `since`; zero when `since` lies in the future (a clock set back is no idle time).
std::chrono::nanoseconds elapsed_since(platform::Clock& clock, std::chrono::system_clock::time_point since);

// Locks the app when its idle limit has strictly passed; true when it locked just now.
bool app_idle_check(SecurityState& state, platform::Clock& clock);

// Locks the lockbox when its auto-lock time has strictly passed; true when it locked just now.
bool lockbox_idle_check(LockboxState& state, platform::Clock& clock);

}  // namespace vesk::lockbox
