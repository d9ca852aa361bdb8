/*
 * Creates, opens, closes and re-keys the lockbox. The slow password derivation runs outside
 * with_db, and the key in memory is changed through core::Keys only once the steps that can fail
 * have succeeded. Setup and password change hold a KeyChange from start to end; unlock and lock do
 * not.
 */
#include "lockbox/vault_commands.hpp"

#include "core/app_state.hpp"
#include "core/keys.hpp"
#include "lockbox/unlock.hpp"
#include "lockbox/vault_keys.hpp"
#include "lockbox/vault_record.hpp"
#include "store/items.hpp"
#include "util/random.hpp"

namespace vesk::lockbox {
namespace {

Result<std::optional<VaultRecord>> load_record(core::AppState& state) {
  return store::Items::with_db(state, [](core::Db& db) { return load_vault_record(db); });
}

Status refuse_if_initialized(core::AppState& state) {
  auto initialized = store::Items::with_db(state, [](core::Db& db) { return vault_initialized(db); });
  if (!initialized) return fail(initialized.error());
  if (*initialized) return fail_message("The lockbox already has a master password.");
  return {};
}

}  // namespace

Result<core::VaultStatus> vault_setup(core::AppState& state, platform::Clock& clock,
                                const util::SecureString& password) {
  const core::KeyChange serial = core::Keys::change_keys(state);
  // Spares the derivation when a record exists; the test inside the storing step is the one that
  // decides.
  if (auto ok = refuse_if_initialized(state); !ok) return fail(ok.error());
  auto material = new_key_material(password.view());
  if (!material) return fail(material.error());
  // The lockbox key is random and not derived from the password, so a later password change need
  // not re-seal the secrets.
  util::SecureBytes dek = util::random_bytes(32);
  auto stored = store::Items::with_db(state, [&](core::Db& db) -> Status {
    // Another setup may have finished while this one derived its key.
    auto initialized = vault_initialized(db);
    if (!initialized) return fail(initialized.error());
    if (*initialized) return fail_message("The lockbox already has a master password.");
    return store_vault_keys(db, *material, dek, nullptr);
  });
  if (!stored) return fail(stored.error());
  core::Keys::unlock_lockbox(state, std::move(dek), clock);
  return vault_status_of(state, clock);
}

Result<core::VaultStatus> vault_unlock(core::AppState& state, platform::Clock& clock,
                                 const util::SecureString& password) {
  auto record = load_record(state);
  if (!record) return fail(record.error());
  if (!*record) return fail_message("Set a master password first.");
  // A wrong password returns here, before core::Keys is touched, so an open lockbox keeps its key.
  auto keys = unlock_vault_record(**record, password.view());
  if (!keys) return fail(keys.error());
  core::Keys::unlock_lockbox(state, std::move(keys->dek), clock);
  // The dek has been moved out; this wipes what is left, such as the kek.
  wipe_unlocked_keys(*keys);
  return vault_status_of(state, clock);
}

Result<core::VaultStatus> vault_lock(core::AppState& state, platform::Clock& clock) {
  core::Keys::lock_lockbox(state);
  return vault_status_of(state, clock);
}

Result<core::VaultStatus> vault_change_password(core::AppState& state, platform::Clock& clock,
                                          const util::SecureString& current, const util::SecureString& next) {
  // Taken before the record is read, so no other key change can replace the record between the
  // read and the store.
  const core::KeyChange serial = core::Keys::change_keys(state);
  auto record = load_record(state);
  if (!record) return fail(record.error());
  if (!*record) return fail_message("Set a master password first.");
  auto keys = unlock_vault_record(**record, current.view());
  if (!keys) return fail(keys.error());
  // `keys` and `material` wipe themselves on every return below.
  auto material = new_key_material(next.view());
  if (!material) return fail(material.error());
  // Points into `keys`, which must outlive the store; null when the record has no app data key.
  const util::SecureBytes* adk = keys->adk ? &*keys->adk : nullptr;
  if (auto ok = store::Items::with_db(
          state, [&](core::Db& db) { return store_vault_keys(db, *material, keys->dek, adk); });
      !ok)
    return fail(ok.error());
  // Also opens a lockbox that was locked before the change.
  core::Keys::unlock_lockbox(state, std::move(keys->dek), clock);
  wipe_unlocked_keys(*keys);
  return vault_status_of(state, clock);
}

}  // namespace vesk::lockbox
