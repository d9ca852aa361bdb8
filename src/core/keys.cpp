#include "core/keys.hpp"

#include <chrono>

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/idle.hpp"
#include "core/lockbox_state.hpp"
#include "platform/clock.hpp"

namespace vesk::core {
namespace {

using core::AppState;

void mark_lockbox_unlocked(LockboxState& vault, util::SecureBytes dek, platform::Clock& clock) {
  vault.key = std::move(dek);  // the assignment wipes the old key
  vault.last_use = clock.now();
}

void mark_app_unlocked(SecurityState& security, const util::SecureBytes* adk, platform::Clock& clock) {
  security.locked = false;
  // Whoever opened the app knew the secret: earlier wrong PINs no longer count.
  if (security.pin) security.pin->tries = 0;
  if (adk != nullptr) security.data_key = *adk;
  security.last_activity = clock.now();
}

std::optional<std::chrono::seconds> auto_lock_after(std::uint32_t minutes) {
  if (minutes == 0) return std::nullopt;
  return std::chrono::seconds(std::uint64_t{minutes} * 60);
}

}  // namespace

Result<std::optional<util::SecureBytes>> item_data_key(SecurityState& state, platform::Clock& clock) {
  if (!state.config.encrypt_data) return std::optional<util::SecureBytes>{};
  app_idle_check(state, clock);
  if (state.locked || !state.data_key) return fail(AppError::app_locked());
  return std::optional<util::SecureBytes>(*state.data_key);
}

Result<util::SecureBytes> lockbox_key(LockboxState& state, platform::Clock& clock) {
  lockbox_idle_check(state, clock);
  if (!state.key) return fail(AppError::vault_locked());
  state.last_use = clock.now();
  return *state.key;
}

std::optional<util::SecureBytes> lockbox_key_for_reading(LockboxState& state, platform::Clock& clock) {
  lockbox_idle_check(state, clock);
  if (!state.key) return std::nullopt;
  return *state.key;
}

util::Guarded<SecurityState>& Keys::security(AppState& state) { return state.security(core::Pass<Keys>()); }

util::Guarded<LockboxState>& Keys::vault(AppState& state) { return state.vault(core::Pass<Keys>()); }

Result<std::optional<util::SecureBytes>> Keys::data_key(core::App& app) {
  auto held = security(*app.state()).lock();
  return item_data_key(*held, app.platform().clock);
}

Result<util::SecureBytes> Keys::lockbox_key(core::App& app) {
  auto held = vault(*app.state()).lock();
  return core::lockbox_key(*held, app.platform().clock);
}

std::optional<util::SecureBytes> Keys::lockbox_key_for_reading(core::App& app) {
  auto held = vault(*app.state()).lock();
  return core::lockbox_key_for_reading(*held, app.platform().clock);
}

KeyChangesHeldOut Keys::hold_key_changes_out(AppState& state) {
  return KeyChangesHeldOut(state.key_change(core::Pass<Keys>()));
}

KeyChange Keys::change_keys(AppState& state) { return KeyChange(state.key_change(core::Pass<Keys>())); }

LockConfig Keys::lock_config(AppState& state) { return security(state).lock()->config; }

Keys::AppIdle Keys::check_app_idle(AppState& state, platform::Clock& clock) {
  auto held = security(state).lock();
  AppIdle idle;
  idle.fired = app_idle_check(*held, clock);
  idle.locked = held->locked;
  return idle;
}

bool Keys::check_lockbox_idle(AppState& state, platform::Clock& clock) {
  return lockbox_idle_check(*vault(state).lock(), clock);
}

bool Keys::lock(AppState& state) {
  bool locked = false;
  {
    auto held = security(state).lock();
    if (held->config.enabled) {
      held->locked = true;
      held->data_key.reset();
    }
    locked = held->locked;
  }
  lock_lockbox(state);
  return locked;
}

void Keys::lock_lockbox(AppState& state) { vault(state).lock()->key.reset(); }

void Keys::unlock_lockbox(AppState& state, util::SecureBytes dek, platform::Clock& clock) {
  mark_lockbox_unlocked(*vault(state).lock(), std::move(dek), clock);
}

void Keys::unlock_app(AppState& state, platform::Clock& clock, util::SecureBytes dek,
                      const util::SecureBytes* adk) {
  bool with_lockbox = false;
  {
    auto held = security(state).lock();
    mark_app_unlocked(*held, adk, clock);
    with_lockbox = held->config.unlock_lockbox;
  }
  // Never with the security mutex: the app is marked first, then the lockbox.
  if (with_lockbox) unlock_lockbox(state, std::move(dek), clock);
}

void Keys::touch(AppState& state, platform::Clock& clock) {
  auto held = security(state).lock();
  app_idle_check(*held, clock);
  if (!held->locked) held->last_activity = clock.now();
}

SecurityStatus Keys::app_lock_status(AppState& state, platform::Clock& clock) {
  auto held = security(state).lock();
  app_idle_check(*held, clock);
  SecurityStatus status;
  status.config = held->config;
  status.locked = held->locked;
  status.keychain_error = held->keychain_error;
  status.pin_set = held->pin.has_value();
  if (status.config.enabled && !status.locked && status.config.idle_minutes > 0) {
    const auto limit = std::chrono::seconds(std::int64_t{status.config.idle_minutes} * 60);
    status.remaining_ms = remaining_ms(elapsed_since(clock, held->last_activity), limit);
  }
  return status;
}

VaultStatus Keys::lockbox_status(AppState& state, platform::Clock& clock) {
  auto held = vault(state).lock();
  lockbox_idle_check(*held, clock);
  VaultStatus status;
  status.unlocked = held->key.has_value();
  if (held->auto_lock && held->key)
    status.remaining_ms = remaining_ms(elapsed_since(clock, held->last_use), *held->auto_lock);
  return status;
}

void Keys::set_lock_config(AppState& state, const LockConfig& next) { security(state).lock()->config = next; }

void Keys::configure(AppState& state, platform::Clock& clock, const LockConfig& next,
                     const util::SecureBytes* adk) {
  auto held = security(state).lock();
  if (next.enabled) {
    mark_app_unlocked(*held, adk, clock);
  } else {
    held->data_key.reset();  // wipes
    held->pin.reset();
    held->locked = false;  // with no app lock there is nothing to be locked out of
  }
  held->keychain_error.reset();
  held->config = next;
}

void Keys::set_lockbox_auto_lock(AppState& state, std::uint32_t minutes) {
  vault(state).lock()->auto_lock = auto_lock_after(minutes);
}

void Keys::restored(AppState& state, SecurityState restored_security, std::uint32_t auto_lock_minutes) {
  {
    auto held = vault(state).lock();
    held->key.reset();  // wipes it: the lockbox is locked
    held->auto_lock = auto_lock_after(auto_lock_minutes);
  }
  *security(state).lock() = std::move(restored_security);
}

void Keys::set_pin(AppState& state, PinRecord record) { security(state).lock()->pin = std::move(record); }

void Keys::clear_pin(AppState& state) { security(state).lock()->pin.reset(); }

Result<Keys::PinTry> Keys::unlock_with_pin(AppState& state, platform::Clock& clock, const PinOpener& open) {
  PinRecord record;
  {
    auto held = security(state).lock();
    if (!held->pin) return PinTry{PinOutcome::NotSet};
    if (held->pin->tries >= kPinAttempts) {
      held->pin.reset();
      return PinTry{PinOutcome::TooMany};
    }
    ++held->pin->tries;  // counted before the attempt is tested
    record = *held->pin;
  }
  auto opened = open(record);
  if (!opened) return fail(opened.error());

  std::optional<util::SecureBytes> dek;
  bool with_lockbox = false;
  {
    auto held = security(state).lock();
    if (!held->pin) return PinTry{PinOutcome::TooMany};  // removed meanwhile
    if (!*opened) {
      if (held->pin->tries < kPinAttempts) return PinTry{PinOutcome::Wrong, kPinAttempts - held->pin->tries};
      held->pin.reset();
      return PinTry{PinOutcome::TooMany};
    }
    held->pin->tries = 0;
    if ((*opened)->size() < 32) return PinTry{PinOutcome::Damaged};
    dek.emplace((*opened)->data(), 32);
    std::optional<util::SecureBytes> adk;
    if ((*opened)->size() >= 64) adk.emplace((*opened)->data() + 32, 32);
    mark_app_unlocked(*held, adk ? &*adk : nullptr, clock);
    with_lockbox = held->config.unlock_lockbox;
  }
  (*opened)->clear();
  if (with_lockbox) unlock_lockbox(state, std::move(*dek), clock);
  return PinTry{PinOutcome::Unlocked};
}

}  // namespace vesk::core
