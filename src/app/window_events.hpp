#pragma once
// The window-event handler, the single-instance callback and the fallback that shows `main`.

#include <string>

namespace vesk::core {
class App;
}

namespace vesk::app {

// Close requests, on the main thread. `main`: exits with 0 unless closeToTray is on, else hides
// it (and locks the app when lockOnHide is on). `quick`: hides it. True when the close is prevented.
// Takes the settings mutex, releases it, then the security mutex.
bool on_close_requested(core::App& app, const std::string& label);

// A second launch: shows and focuses the running instance's `main`.
void on_second_instance(core::App& app);

// Shows `main` (no focus) when it exists and is hidden; a failed question leaves it alone.
void show_main_if_hidden(core::App& app);

}  // namespace vesk::app
