#include "lockbox/app_unlock.hpp"

#include <mutex>

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/idle.hpp"
#include "core/lock_coordination.hpp"
#include "lockbox/unlock.hpp"
#include "lockbox/vault_record.hpp"
#include "platform/clock.hpp"

namespace vesk::lockbox {

Result<SecurityStatus> app_unlock(core::AppState& state, platform::Clock& clock,
                                  const util::SecureString& password) {
  std::unique_lock<std::shared_mutex> serial(state.key_change);
  auto keys = verify_master_password(state, password.view());
  if (!keys) return fail(keys.error());
  bool unlock_lockbox = false;
  {
    auto security = state.security.lock();
    mark_app_unlocked(*security, keys->adk ? &*keys->adk : nullptr, clock);
    unlock_lockbox = security->config.unlock_lockbox;
  }
  if (unlock_lockbox) mark_lockbox_unlocked(*state.vault.lock(), std::move(keys->dek), clock);
  wipe_unlocked_keys(*keys);
  return security_status_of(state, clock);
}

Result<SecurityStatus> app_lock(core::App& app) {
  core::lock_app(app);
  return security_status_of(*app.state(), app.platform().clock);
}

void app_touch(core::AppState& state, platform::Clock& clock) {
  auto security = state.security.lock();
  app_idle_check(*security, clock);
  if (!security->locked) security->last_activity = clock.now();
}

}  // namespace vesk::lockbox
