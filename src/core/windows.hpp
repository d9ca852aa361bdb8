#pragma once
// Window operations shared by the tray, the shortcuts, the lock code and the item commands.
// Failures of show, hide, focus and the like are dropped.

#include <string>

namespace vesk::core {

class App;

bool find_window(App& app, const std::string& label);
// Unminimise, show and focus "main", each step even when the one before failed.
void show_main_window(App& app);
void hide_quick_window(App& app);
void open_quick_window(App& app);

}  // namespace vesk::core
