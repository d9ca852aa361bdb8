/*
 * Checks the master password and passes the recovered keys to the core, or locks through the core,
 * answering both with a newly read security status.
 */
#include "lockbox/app_unlock.hpp"

#include "core/app.hpp"
#include "core/keys.hpp"
#include "core/lock_coordination.hpp"
#include "lockbox/unlock.hpp"
#include "lockbox/vault_record.hpp"

namespace vesk::lockbox {

Result<core::SecurityStatus> app_unlock(core::AppState& state, platform::Clock& clock,
                                  const util::SecureString& password) {
  const core::KeyChange serial = core::Keys::change_keys(state);
  auto keys = verify_master_password(state, password.view());
  if (!keys) return fail(keys.error());
  core::Keys::unlock_app(state, clock, std::move(keys->dek), keys->adk ? &*keys->adk : nullptr);
  // unlock_app gets the ADK by pointer into `keys`, so wiping has to wait until it returns.
  wipe_unlocked_keys(*keys);
  return security_status_of(state, clock);
}

Result<core::SecurityStatus> app_lock(core::App& app) {
  core::lock_app(app);
  return security_status_of(*app.state(), app.platform().clock);
}

}  // namespace vesk::lockbox
