/*
 * Applies a new app-lock configuration. A change to the lock, the encryption or the remembered
 * device has to pass the master password; it then settles the data key and the keychain entry,
 * writes rows and configuration in one transaction, and switches the in-memory state last. Other
 * changes are just stored and then switched. Memory follows only after the database has accepted
 * the change, and a keychain entry added on the way is taken back if the transaction fails.
 */
#include "lockbox/security_configure.hpp"

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/db.hpp"
#include "core/keys.hpp"
#include "core/meta.hpp"
#include "core/shortcuts.hpp"
#include "core/windows.hpp"
#include "lockbox/app_data_key.hpp"
#include "lockbox/device_key.hpp"
#include "lockbox/keychain.hpp"
#include "lockbox/reseal_items.hpp"
#include "lockbox/unlock.hpp"
#include "lockbox/vault_record.hpp"
#include "store/items.hpp"

namespace vesk::lockbox {
namespace {

// Expects `next` with its dependent flags already forced off; otherwise asking for encryption with
// the lock off would count as a protected change.
bool is_protected(const core::LockConfig& old, const core::LockConfig& next) {
  return old.enabled != next.enabled || old.encrypt_data != next.encrypt_data ||
         old.remember_device != next.remember_device;
}

Status apply_unprotected(core::AppState& state, platform::Clock& clock, const core::LockConfig& next) {
  // No password guards these changes, so the idle period is checked first: once it has run out,
  // the app counts as locked and the change is refused.
  if (core::Keys::check_app_idle(state, clock).locked) return fail(AppError::app_locked());
  if (auto ok = store::Items::with_db(
          state, [&](core::Db& db) { return core::meta_set(db, "security", core::lock_config_to_json(next)); });
      !ok)
    return ok;
  // Comes after the write, so a database error leaves the running configuration as it was.
  core::Keys::set_lock_config(state, next);
  return {};
}

// The ADK the new configuration runs with: the stored one, or a new one written now.
Result<util::SecureBytes> establish_data_key(core::AppState& state, const UnlockedKeys& keys) {
  // A stored key is reused because rows sealed earlier open only with it.
  if (keys.adk) return *keys.adk;
  auto made =
      store::Items::with_db(state, [&](core::Db& db) { return create_app_data_key(db, keys.kek.span()); });
  if (!made) return fail(made.error());
  // A PIN record made before holds no data key: unlocking with it would leave the app open with
  // every item unreadable.
  core::Keys::clear_pin(state);
  return made;
}

// The items and "security" change together or not at all. The rows are written sealed under the
// data key when encryption comes on, clear otherwise.
Status commit_change(core::App& app, const core::LockConfig& old, const core::LockConfig& next,
                     const util::SecureBytes* data_key) {
  // With encryption going off there is no sealing key and the rows are written clear; `data_key`
  // is then used only to open them.
  const store::Key seal_with =
      next.encrypt_data && data_key != nullptr ? store::Key(data_key->span()) : std::nullopt;
  return store::Items::write_holding_key_change(app, seal_with, [&](store::ItemWriter& rows) -> Status {
    {
      // The block ends the transaction's life before the scrub, since SQLite refuses VACUUM inside
      // a transaction.
      auto tx = rows.transaction();
      if (!tx) return fail(tx.error());
      // An early return drops `tx`, which rolls back.
      if (old.encrypt_data != next.encrypt_data) {
        // Reached when the lock goes off and no key is stored: none is made in that case, and the
        // sealed rows can't be opened without one.
        if (data_key == nullptr) return fail_message("No app key to open your data with.");
        if (auto ok = reseal_item_rows(rows, data_key->span(), next.encrypt_data); !ok) return ok;
      }
      // Written in the same transaction as the rows, so the stored encryption flag can't disagree
      // with the state they are in.
      if (auto ok = core::meta_set(rows.db(), "security", core::lock_config_to_json(next)); !ok) return ok;
      if (auto ok = tx->commit(); !ok) return ok;
    }
    // Needed only on the way from clear to sealed. The change is already committed here, so a
    // scrub that fails doesn't undo it or turn it into an error.
    if (!old.encrypt_data && next.encrypt_data) scrub_after_encrypting(rows.db());
    return {};
  });
}

Status apply_protected(core::App& app, const core::LockConfig& old, const core::LockConfig& next,
                       const util::SecureString* password) {
  core::AppState& state = *app.state();
  platform::Platform& platform = app.platform();
  // Null means no password was given; an empty one goes on to verification and fails there.
  if (password == nullptr) return fail_message("Enter your master password to change this.");
  auto keys = verify_master_password(state, password->view());
  if (!keys) return fail(keys.error());
  // `keys` and `adk` wipe themselves on every return.
  std::optional<util::SecureBytes> adk;
  // A lock that goes off needs no key from here on, so none is created and `adk` stays empty.
  if (next.enabled) {
    auto established = establish_data_key(state, *keys);
    if (!established) return fail(established.error());
    adk = std::move(*established);
  }

  bool stored_credential = false;
  if (!old.remember_device && next.remember_device) {
    util::SecureString text = encode_device_key(*adk);  // remembering implies the lock, so an ADK
    auto stored = app_data_key_entry(platform.credentials).store(text);
    if (!stored) return fail_message("Couldn't save to the system keychain: " + stored.error());
    // Marks an entry made by this call, so that a failed commit removes that one and not an entry
    // remembered earlier.
    stored_credential = true;
  } else if (old.remember_device && !next.remember_device) {
    // A keychain that refuses to forget stops the change before any row is touched.
    if (auto ok = forget_device_key(platform.credentials); !ok) return ok;
  }

  // When the lock goes off `adk` is empty but rows may still be sealed, so the stored key from
  // `keys` serves to open them. Null when there is neither.
  const util::SecureBytes* data_key = adk ? &*adk : (keys->adk ? &*keys->adk : nullptr);
  if (auto ok = commit_change(app, old, next, data_key); !ok) {
    if (stored_credential) (void)forget_device_key(platform.credentials);
    return ok;
  }

  // With the lock off this passes null, which leaves the state without a data key.
  core::Keys::configure(state, platform.clock, next, adk ? &*adk : nullptr);
  wipe_unlocked_keys(*keys);
  return {};
}

}  // namespace

Result<core::SecurityStatus> security_configure(core::App& app, core::LockConfig next,
                                          const util::SecureString* password) {
  core::AppState& state = *app.state();
  platform::Clock& clock = app.platform().clock;
  // Held until return, so no other key change can come between reading `old` and applying `next`.
  const core::KeyChange serial = core::Keys::change_keys(state);
  const core::LockConfig old = core::Keys::lock_config(state);
  // Must precede the comparison. With the lock off before and after, a request for encryption
  // becomes false here, equals the old value and needs no password.
  if (!next.enabled) {
    next.encrypt_data = false;
    next.remember_device = false;
  }
  const Status changed = is_protected(old, next) ? apply_protected(app, old, next, password)
                                                 : apply_unprotected(state, clock, next);
  if (!changed) return fail(changed.error());

  const bool protect = core::Keys::lock_config(state).content_protection;
  // `protect` is captured by value, so the callback doesn't depend on this call's locals.
  core::on_main_thread(app, [&app, protect] { core::apply_content_protection(app, protect); });
  return security_status_of(state, clock);
}

}  // namespace vesk::lockbox
