/*
 * Guards the two keys and their lock states: callers get copies of a key, and the originals stay
 * in KeyState behind their mutexes. An operation fetches KeyState, takes the mutex of the half it
 * needs and works on that half through the small helpers above it. Functions that hand out a key
 * or report a status run the idle check first, so an expired key is dropped before it can be used.
 * Where both halves change, a block ends the first hold before the second begins, and any flag
 * needed later is copied out beforehand.
 */
#include "core/keys.hpp"

#include <chrono>

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/key_state.hpp"
#include "core/idle.hpp"
#include "core/lockbox_state.hpp"
#include "platform/clock.hpp"

namespace vesk::core {
namespace {

using core::AppState;

// The caller holds vault_mu. Both fields change together: a new key with an old last_use could be
// dropped by the very next idle check.
void mark_lockbox_unlocked(LockboxState& vault, util::SecureBytes dek, platform::Clock& clock) {
  vault.key = std::move(dek);  // the assignment wipes the old key
  vault.last_use = clock.now();
}

void mark_app_unlocked(SecurityState& security, const util::SecureBytes* adk, platform::Clock& clock) {
  security.locked = false;
  // Whoever opened the app knew the secret: earlier wrong PINs no longer count.
  if (security.pin) security.pin->tries = 0;
  // Null means the caller has no data key to offer, not that there is none, so the one in memory
  // is kept.
  if (adk != nullptr) security.data_key = *adk;
  security.last_activity = clock.now();
}

std::optional<std::chrono::seconds> auto_lock_after(std::uint32_t minutes) {
  if (minutes == 0) return std::nullopt;
  // Widened before multiplying: in 32 bits, 71,582,789 minutes would wrap to a limit of 44
  // seconds.
  return std::chrono::seconds(std::uint64_t{minutes} * 60);
}

// Never with the security mutex: the lockbox is marked after the app, one at a time.
void lock_lockbox_state(KeyState& keys) EXCLUDES(keys.security_mu) {
  util::MutexLock hold(keys.vault_mu);
  keys.vault.key.reset();
}

void unlock_lockbox_state(KeyState& keys, util::SecureBytes dek, platform::Clock& clock)
    EXCLUDES(keys.security_mu) {
  util::MutexLock hold(keys.vault_mu);
  mark_lockbox_unlocked(keys.vault, std::move(dek), clock);
}

}  // namespace

// The result has three meanings: a key, success without a key (store unencrypted) and an error.
// With encryption off it returns before the idle check, so this call does not lock an expired app.
Result<std::optional<util::SecureBytes>> item_data_key(SecurityState& state, platform::Clock& clock) {
  if (!state.config.encrypt_data) return std::optional<util::SecureBytes>{};
  app_idle_check(state, clock);
  // An unlocked app without its data key is refused too. Returning an empty optional instead would
  // tell the caller to write the item unencrypted.
  if (state.locked || !state.data_key) return fail(AppError::app_locked());
  return std::optional<util::SecureBytes>(*state.data_key);
}

Result<util::SecureBytes> lockbox_key(LockboxState& state, platform::Clock& clock) {
  lockbox_idle_check(state, clock);
  if (!state.key) return fail(AppError::vault_locked());
  // Stamped after the idle check and the key test; stamped earlier, it would revive a period that
  // had already run out.
  state.last_use = clock.now();
  return *state.key;
}

// Leaves last_use alone, so repeated reads cannot keep the lockbox open past its limit.
std::optional<util::SecureBytes> lockbox_key_for_reading(LockboxState& state, platform::Clock& clock) {
  lockbox_idle_check(state, clock);
  if (!state.key) return std::nullopt;
  return *state.key;
}

KeyState& Keys::key_state(AppState& state) { return state.keys(core::Pass<Keys>()); }

Result<std::optional<util::SecureBytes>> Keys::data_key(core::App& app) {
  KeyState& keys = key_state(*app.state());
  util::MutexLock hold(keys.security_mu);
  return item_data_key(keys.security, app.platform().clock);
}

Result<util::SecureBytes> Keys::lockbox_key(core::App& app) {
  KeyState& keys = key_state(*app.state());
  util::MutexLock hold(keys.vault_mu);
  // Qualified because the plain name would find this member instead of the free function. The copy
  // is made while vault_mu is still held.
  return core::lockbox_key(keys.vault, app.platform().clock);
}

std::optional<util::SecureBytes> Keys::lockbox_key_for_reading(core::App& app) {
  KeyState& keys = key_state(*app.state());
  util::MutexLock hold(keys.vault_mu);
  return core::lockbox_key_for_reading(keys.vault, app.platform().clock);
}

KeyChangesHeldOut Keys::hold_key_changes_out(AppState& state) {
  return KeyChangesHeldOut(key_state(state).key_change);
}

KeyChange Keys::change_keys(AppState& state) { return KeyChange(key_state(state).key_change); }

LockConfig Keys::lock_config(AppState& state) {
  KeyState& keys = key_state(state);
  util::MutexLock hold(keys.security_mu);
  return keys.security.config;
}

// Takes both answers under one hold, so they describe the same moment. The lockbox is untouched
// here; a caller that sees `fired` has to lock it as well.
Keys::AppIdle Keys::check_app_idle(AppState& state, platform::Clock& clock) {
  KeyState& keys = key_state(state);
  util::MutexLock hold(keys.security_mu);
  AppIdle idle;
  idle.fired = app_idle_check(keys.security, clock);
  idle.locked = keys.security.locked;
  return idle;
}

bool Keys::check_lockbox_idle(AppState& state, platform::Clock& clock) {
  KeyState& keys = key_state(state);
  util::MutexLock hold(keys.vault_mu);
  return lockbox_idle_check(keys.vault, clock);
}

bool Keys::lock(AppState& state) {
  KeyState& keys = key_state(state);
  bool locked = false;
  {
    util::MutexLock hold(keys.security_mu);
    // With the app lock off, the app's state and data key stay as they are, and the lockbox below
    // is still locked.
    if (keys.security.config.enabled) {
      keys.security.locked = true;
      keys.security.data_key.reset();
    }
    locked = keys.security.locked;
  }
  lock_lockbox_state(keys);
  return locked;
}

void Keys::lock_lockbox(AppState& state) { lock_lockbox_state(key_state(state)); }

void Keys::unlock_lockbox(AppState& state, util::SecureBytes dek, platform::Clock& clock) {
  unlock_lockbox_state(key_state(state), std::move(dek), clock);
}

void Keys::unlock_app(AppState& state, platform::Clock& clock, util::SecureBytes dek,
                      const util::SecureBytes* adk) {
  KeyState& keys = key_state(state);
  bool with_lockbox = false;
  {
    util::MutexLock hold(keys.security_mu);
    mark_app_unlocked(keys.security, adk, clock);
    // Read under the mutex and carried out, since the config may not be read once the hold ends
    // and vault_mu must wait until then. When the flag is off, `dek` is simply dropped.
    with_lockbox = keys.security.config.unlock_lockbox;
  }
  if (with_lockbox) unlock_lockbox_state(keys, std::move(dek), clock);
}

void Keys::touch(AppState& state, platform::Clock& clock) {
  KeyState& keys = key_state(state);
  util::MutexLock hold(keys.security_mu);
  // Checked before the stamp: with a 15-minute limit, a touch after 16 minutes locks the app
  // instead of starting a new period.
  app_idle_check(keys.security, clock);
  if (!keys.security.locked) keys.security.last_activity = clock.now();
}

SecurityStatus Keys::app_lock_status(AppState& state, platform::Clock& clock) {
  KeyState& keys = key_state(state);
  util::MutexLock hold(keys.security_mu);
  SecurityState& held = keys.security;
  app_idle_check(held, clock);
  SecurityStatus status;
  status.config = held.config;
  status.locked = held.locked;
  status.keychain_error = held.keychain_error;
  status.pin_set = held.pin.has_value();
  // A countdown is given just when one is running. With 15 minutes set and 300 s gone, 600,000 ms
  // remain.
  if (status.config.enabled && !status.locked && status.config.idle_minutes > 0) {
    const auto limit = std::chrono::seconds(std::int64_t{status.config.idle_minutes} * 60);
    status.remaining_ms = remaining_ms(elapsed_since(clock, held.last_activity), limit);
  }
  return status;
}

VaultStatus Keys::lockbox_status(AppState& state, platform::Clock& clock) {
  KeyState& keys = key_state(state);
  util::MutexLock hold(keys.vault_mu);
  LockboxState& held = keys.vault;
  lockbox_idle_check(held, clock);
  VaultStatus status;
  status.unlocked = held.key.has_value();
  if (held.auto_lock && held.key)
    status.remaining_ms = remaining_ms(elapsed_since(clock, held.last_use), *held.auto_lock);
  return status;
}

// last_activity is not restarted. Going from 15 to 5 minutes after 10 idle minutes makes the next
// idle check lock the app.
void Keys::set_lock_config(AppState& state, const LockConfig& next) {
  KeyState& keys = key_state(state);
  util::MutexLock hold(keys.security_mu);
  keys.security.config = next;
}

// Key, PIN record, lock flag and config change under one hold, so no other operation sees the new
// config beside the old key. With a null `adk` and the lock enabled, the data key already held
// stays.
void Keys::configure(AppState& state, platform::Clock& clock, const LockConfig& next,
                     const util::SecureBytes* adk) {
  KeyState& keys = key_state(state);
  util::MutexLock hold(keys.security_mu);
  SecurityState& held = keys.security;
  if (next.enabled) {
    mark_app_unlocked(held, adk, clock);
  } else {
    held.data_key.reset();  // wipes
    held.pin.reset();
    held.locked = false;  // with no app lock there is nothing to be locked out of
  }
  held.keychain_error.reset();
  held.config = next;
}

void Keys::set_lockbox_auto_lock(AppState& state, std::uint32_t minutes) {
  KeyState& keys = key_state(state);
  util::MutexLock hold(keys.vault_mu);
  // Changes the limit without touching last_use, so the time already spent idle counts against the
  // new limit.
  keys.vault.auto_lock = auto_lock_after(minutes);
}

void Keys::restored(AppState& state, SecurityState restored_security, std::uint32_t auto_lock_minutes) {
  // The block releases vault_mu before security_mu is taken. The restored state replaces the old
  // one whole, including its PIN record and data key.
  KeyState& keys = key_state(state);
  {
    util::MutexLock hold(keys.vault_mu);
    keys.vault.key.reset();  // wipes it: the lockbox is locked
    keys.vault.auto_lock = auto_lock_after(auto_lock_minutes);
  }
  util::MutexLock hold(keys.security_mu);
  keys.security = std::move(restored_security);
}

void Keys::set_pin(AppState& state, PinRecord record) {
  KeyState& keys = key_state(state);
  util::MutexLock hold(keys.security_mu);
  keys.security.pin = std::move(record);
}

void Keys::clear_pin(AppState& state) {
  KeyState& keys = key_state(state);
  util::MutexLock hold(keys.security_mu);
  keys.security.pin.reset();
}

// Works in three steps: count the try and copy the record under the mutex, open the copy with no
// mutex held, then take the mutex again to judge the outcome. Other operations can run in between,
// so the last step looks at the record afresh.
Result<Keys::PinTry> Keys::unlock_with_pin(AppState& state, platform::Clock& clock, const PinOpener& open) {
  KeyState& keys = key_state(state);
  PinRecord record;
  {
    util::MutexLock hold(keys.security_mu);
    std::optional<PinRecord>& pin = keys.security.pin;
    if (!pin) return PinTry{PinOutcome::NotSet};
    // Reached when the last permitted try ended in an error from `open`: that path returns with
    // the count at the limit and the record still in place, and the next call removes it here.
    if (pin->tries >= kPinAttempts) {
      pin.reset();
      return PinTry{PinOutcome::TooMany};
    }
    // Counting first means that tries running at the same time each use one up, and an `open` that
    // fails cannot give its try back.
    ++pin->tries;  // counted before the attempt is tested
    record = *pin;
  }
  auto opened = open(record);
  if (!opened) return fail(opened.error());

  std::optional<util::SecureBytes> dek;
  bool with_lockbox = false;
  {
    util::MutexLock hold(keys.security_mu);
    std::optional<PinRecord>& pin = keys.security.pin;
    if (!pin) return PinTry{PinOutcome::TooMany};  // removed meanwhile
    // The outer result was fine, so an empty optional here means a wrong PIN. The tries left come
    // from the current count, which other calls may have raised since this one counted itself.
    if (!*opened) {
      if (pin->tries < kPinAttempts) return PinTry{PinOutcome::Wrong, kPinAttempts - pin->tries};
      pin.reset();
      return PinTry{PinOutcome::TooMany};
    }
    // The PIN was right, so the count restarts even if the contents turn out too short.
    pin->tries = 0;
    if ((*opened)->size() < 32) return PinTry{PinOutcome::Damaged};
    dek.emplace((*opened)->data(), 32);
    std::optional<util::SecureBytes> adk;
    // Bytes 0 to 31 are the DEK and 32 to 63 the ADK. A 40-byte content gives the DEK alone, and
    // the data key in memory is then left as it was.
    if ((*opened)->size() >= 64) adk.emplace((*opened)->data() + 32, 32);
    mark_app_unlocked(keys.security, adk ? &*adk : nullptr, clock);
    with_lockbox = keys.security.config.unlock_lockbox;
  }
  (*opened)->clear();
  // `dek` is filled on this path, because each branch that leaves it empty has already returned.
  if (with_lockbox) unlock_lockbox_state(keys, std::move(*dek), clock);
  return PinTry{PinOutcome::Unlocked};
}

}  // namespace vesk::core
