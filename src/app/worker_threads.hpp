#pragma once
// The three threads the setup step starts: automatic backup, idle lock, window fallback. Each
// runs until the process ends; none is joined.

#include <chrono>
#include <cstdint>

#include "core/error.hpp"

namespace vesk::core {
class App;
}

namespace vesk::app {

inline constexpr std::chrono::seconds kIdleLockPeriod{20};
inline constexpr std::chrono::seconds kMainFallbackDelay{5};

// One pass of the idle-lock thread: the auto-lock check, and a menu rebuild on every third pass.
void idle_lock_pass(core::App& app, std::uint32_t pass);

// Starts the threads in their order; fails when one can't be started.
// `fallback_delay` is how long `main` may stay hidden before the fallback shows it.
[[nodiscard]] Status start_worker_threads(core::App& app, std::chrono::milliseconds fallback_delay = kMainFallbackDelay);

}  // namespace vesk::app
