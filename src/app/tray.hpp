#pragma once
// The tray menu: built from scratch on every rebuild so its lock-dependent part follows the state.

#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "platform/shell.hpp"

namespace vesk::core {
class App;
}

namespace vesk::app {

inline constexpr const char* kTrayId = "vesk";
inline constexpr const char* kTrayTooltip = "Vesk";

// Off the main thread: lists the newest sessions (not while the app is locked nor while the
// session caches are busy) and posts to the main thread the kept resume entries' change together
// with the menu's rebuild, so no history size ever stalls the window.
void refresh_tray_sessions(core::App& app);

// The ten entries, with the resume submenu for the current lock state, from the kept resume
// entries (emptied while locked). Runs on the main thread; takes the security mutex alone.
[[nodiscard]] Result<std::vector<platform::TrayMenuItem>> build_tray_menu(core::App& app);

// Main thread: rebuilds the menu of the tray icon "vesk". A failed build prints
// "tray menu: {}" and keeps the old menu.
void set_tray_menu(core::App& app);

// Any thread: posts set_tray_menu to the main thread and returns at once.
void refresh_tray_menu(core::App& app);

// The menu handler, by item id; unknown ids do nothing.
void on_tray_menu(core::App& app, const std::string& id);

// The icon handler: a left click shows `main`; everything else is ignored.
void on_tray_icon(core::App& app, platform::TrayClick click);

// The index of "resume:" + `digits`: unsigned decimal, a leading "+" allowed; none otherwise.
std::optional<std::size_t> parse_resume_index(const std::string& digits);

}  // namespace vesk::app
