#pragma once
// Start-up of the real program over any shell: the handlers, the hidden `main`, then setup.

#include <chrono>

#include "core/error.hpp"
#include "platform/shell.hpp"

namespace vesk::core {
class App;
}

namespace vesk::app {

// Installs the window-event, shortcut and tray handlers on the shell.
void install_handlers(core::App& app);

// Main thread, before the run loop: installs the handlers, creates `main` from `main_window`
// (hidden), resolves the data folder and runs setup with the tray and, unless told not to (tests),
// the worker threads. The caller ends the process when it fails.
// `fallback_delay` is the wait before the fallback shows a `main` the page never showed.
[[nodiscard]] Status start_app(core::App& app, const platform::WindowOptions& main_window, bool start_threads = true,
                               std::chrono::milliseconds fallback_delay = std::chrono::seconds(5));

}  // namespace vesk::app
