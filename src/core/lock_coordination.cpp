#include "core/lock_coordination.hpp"

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/events.hpp"
#include "core/idle.hpp"
#include "core/windows.hpp"
#include "platform/shell.hpp"

namespace vesk::core {

bool check_auto_lock(App& app) {
  AppState* state = app.state();
  if (state == nullptr) return false;
  bool fired = false;
  bool locked = false;
  {
    auto security = state->security.lock();
    fired = lockbox::app_idle_check(*security, app.platform().clock);
    locked = security->locked;
  }
  if (fired) {
    lock_app(app);
    return locked;
  }
  bool vault_fired = false;
  {
    auto vault = state->vault.lock();
    vault_fired = lockbox::lockbox_idle_check(*vault, app.platform().clock);
  }
  if (vault_fired) {
    hide_quick_window(app);
    emit_all(app, "vesk://vault-locked");
  }
  return locked;
}

void lock_app(App& app) {
  AppState* state = app.state();
  if (state == nullptr) return;
  bool locked = false;
  {
    auto security = state->security.lock();
    if (security->config.enabled) {
      security->locked = true;
      security->data_key.reset();
    }
    locked = security->locked;
  }
  state->vault.lock()->key.reset();
  hide_quick_window(app);
  if (locked) {
    on_main_thread(app, [&app] {
      for (const auto& label : app.shell().window_labels())
        if (label.size() >= 7 && label.starts_with("sticky-")) (void)app.shell().hide(label);
    });
    emit_all(app, "vesk://app-locked");
  } else {
    emit_all(app, "vesk://vault-locked");
  }
}

}  // namespace vesk::core
