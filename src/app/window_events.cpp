/*
 * Decides what closing a window means, hiding it or quitting, and brings `main` back for a second
 * launch or when it is still hidden.
 */
#include "app/window_events.hpp"

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/keys.hpp"
#include "core/lock_coordination.hpp"
#include "core/settings_owner.hpp"
#include "core/windows.hpp"
#include "platform/shell.hpp"

namespace vesk::app {

bool on_close_requested(core::App& app, const std::string& label) {
  if (label == "quick") {
    (void)app.shell().windows().hide("quick");
    return true;
  }
  if (label != "main") return false;
  core::AppState* state = app.state();
  // No state counts as "not to the tray", so a close then quits; it also means `state` can't be
  // null below the next check.
  const bool to_tray = state != nullptr && core::SettingsOwner::field(*state, &core::Settings::close_to_tray);
  if (!to_tray) {
    app.shell().exit(0);
    return false;
  }
  (void)app.shell().windows().hide("main");
  const bool lock_on_hide = core::Keys::lock_config(*state).lock_on_hide;
  // The window is already hidden when the lock starts.
  if (lock_on_hide) core::lock_app(app);
  return true;
}

void on_second_instance(core::App& app) { core::show_main_window(app); }

void show_main_if_hidden(core::App& app) {
  if (!core::find_window(app, "main")) return;
  auto visible = app.shell().windows().is_visible("main");
  // A failed query and a visible window both end here, so just a definite "hidden" leads to
  // showing it.
  if (!visible || *visible) return;
  (void)app.shell().windows().show("main");
}

}  // namespace vesk::app
