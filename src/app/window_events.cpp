#include "app/window_events.hpp"

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/keys.hpp"
#include "core/lock_coordination.hpp"
#include "core/windows.hpp"
#include "platform/shell.hpp"

namespace vesk::core {

bool on_close_requested(App& app, const std::string& label) {
  if (label == "quick") {
    (void)app.shell().hide("quick");
    return true;
  }
  if (label != "main") return false;
  AppState* state = app.state();
  const bool to_tray = state != nullptr && state->settings.lock()->close_to_tray;
  if (!to_tray) {
    app.shell().exit(0);
    return false;
  }
  (void)app.shell().hide("main");
  const bool lock_on_hide = lockbox::Keys::lock_config(*state).lock_on_hide;
  if (lock_on_hide) lock_app(app);
  return true;
}

void on_second_instance(App& app) { show_main_window(app); }

void show_main_if_hidden(App& app) {
  if (!find_window(app, "main")) return;
  auto visible = app.shell().is_visible("main");
  if (!visible || *visible) return;
  (void)app.shell().show("main");
}

}  // namespace vesk::core
