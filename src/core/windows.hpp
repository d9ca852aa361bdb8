#pragma once
// Window operations shared by the tray, the shortcuts, the lock code and the item commands.
// Failures of show, hide, focus and the like are dropped. Called from a worker thread, the window
// work is handed to the main thread without waiting for it.

#include <functional>
#include <string>

namespace vesk::core {

class App;

// Runs `task` now on the main thread, else posts it there (never waits).
void on_main_thread(App& app, std::function<void()> task);

bool find_window(App& app, const std::string& label);
// Unminimise, show and focus "main", each step even when the one before failed.
void show_main_window(App& app);
void hide_quick_window(App& app);
// Centres, shows and focuses "quick" and sends it "vesk://quick-open"; creates it the first time
// (without the event). A failed creation is printed, never reported.
void open_quick_window(App& app);
// Closes "sticky-" + id when it is open.
void close_sticky_window(App& app, const std::string& id);


}  // namespace vesk::core
