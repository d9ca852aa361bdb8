/*
 * Joins the key locks to what the user sees: clipboard, windows and events. Keys changes the state
 * first and the effects follow, so a window that reacts to an event finds the lock already in
 * force.
 */
#include "core/lock_coordination.hpp"

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/events.hpp"
#include "core/keys.hpp"
#include "core/lockbox_copies.hpp"
#include "core/windows.hpp"
#include "platform/shell.hpp"

namespace vesk::core {

bool check_auto_lock(App& app) {
  AppState* state = app.state();
  if (state == nullptr) return false;
  const auto idle = Keys::check_app_idle(*state, app.platform().clock);
  // The check locked just the app half; lock_app finishes with the lockbox and the effects.
  // Returning here keeps a single idle lock from sending two events.
  if (idle.fired) {
    lock_app(app);
    return idle.locked;
  }
  if (Keys::check_lockbox_idle(*state, app.platform().clock)) {
    clear_pending_copies(app.platform().clipboard);
    hide_quick_window(app);
    emit_all(app, "vesk://vault-locked");
  }
  return idle.locked;
}

void lock_app(App& app) {
  AppState* state = app.state();
  if (state == nullptr) return;
  const bool locked = Keys::lock(*state);
  // The lockbox is locked either way: what it put on the clipboard goes with it.
  clear_pending_copies(app.platform().clipboard);
  hide_quick_window(app);
  if (locked) {
    // The task holds `app` by reference and may run later, so the app has to outlive it.
    on_main_thread(app, [&app] {
      for (const auto& label : app.shell().windows().window_labels())
        if (label.size() >= 7 && label.starts_with("sticky-")) (void)app.shell().windows().hide(label);
    });
    emit_all(app, "vesk://app-locked");
  } else {
    emit_all(app, "vesk://vault-locked");
  }
}

}  // namespace vesk::core
