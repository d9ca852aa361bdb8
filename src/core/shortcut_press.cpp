/*
 * Maps a pressed shortcut id to a window action, comparing it with the stored ids, quick before
 * main.
 */
#include "core/shortcut_press.hpp"

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/lock_coordination.hpp"
#include "core/windows.hpp"
#include "platform/shell.hpp"

namespace vesk::core {

void on_global_shortcut(App& app, std::uint32_t id, bool pressed) {
  if (!pressed) return;
  const std::optional<ShortcutIds> ids = app.shortcut_ids().copy();
  if (!ids) return;
  if (ids->quick && *ids->quick == id) {
    open_quick_window(app);
    return;
  }
  if (!ids->main || *ids->main != id || !find_window(app, "main")) return;
  auto& shell = app.shell();
  // A failed query counts as false, so when visibility or focus is unknown the window is shown,
  // not hidden.
  const bool visible = shell.is_visible("main").value_or(false);
  const bool focused = shell.is_focused("main").value_or(false);
  const bool minimized = shell.is_minimized("main").value_or(false);
  if (visible && focused && !minimized) {
    (void)shell.hide("main");
    AppState* state = app.state();
    // The lock on security ends with this condition, before lock_app runs.
    if (state != nullptr && state->security.lock()->config.lock_on_hide) lock_app(app);
    return;
  }
  show_main_window(app);
}

}  // namespace vesk::core
