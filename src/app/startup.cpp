/*
 * Connects the shell's window, shortcut and tray events to the app, then creates the main window
 * and runs setup. The handlers go in first, so they are in place before there is a window, tray or
 * shortcut to send events.
 */
#include "app/startup.hpp"

#include "app/setup.hpp"
#include "app/tray.hpp"
#include "app/window_events.hpp"
#include "core/app.hpp"
#include "core/data_dir.hpp"
#include "core/shortcuts.hpp"

namespace vesk::app {

void install_handlers(core::App& app) {
  auto& shell = app.shell();
  // The handlers hold a reference to app, so it must outlive their use by the shell.
  shell.windows().set_close_handler([&app](const std::string& label) { return on_close_requested(app, label); });
  shell.shortcuts().set_shortcut_handler([&app](std::uint32_t id, bool pressed) { core::on_global_shortcut(app, id, pressed); });
  shell.tray().set_tray_handlers([&app](const std::string& id) { on_tray_menu(app, id); },
                          [&app](platform::TrayClick click) { on_tray_icon(app, click); });
}

Status start_app(core::App& app, const platform::WindowOptions& main_window, bool start_threads,
                 std::chrono::milliseconds fallback_delay) {
  install_handlers(app);
  // Works on a copy, so a caller's visible flag is overridden without changing the caller's
  // options.
  platform::WindowOptions hidden = main_window;
  hidden.visible = false;
  if (auto made = app.shell().windows().create_window(hidden); !made) return fail(AppError::framework(made.error()));
  auto data_dir = core::resolve_data_dir();
  if (!data_dir) return fail(data_dir.error());
  SetupOptions options;
  options.data_dir = *data_dir;
  options.start_threads = start_threads;
  options.main_fallback_delay = fallback_delay;
  return setup(app, options);
}

}  // namespace vesk::app
