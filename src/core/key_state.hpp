#pragma once
// The keys' state, which AppState holds without knowing it: only `Keys` (core/keys.cpp) and the
// tests include this header. Each member names the mutex that guards it.

#include "core/lock_order.hpp"
#include "core/lockbox_state.hpp"
#include "core/security_state.hpp"
#include "util/mutex.hpp"
#include "util/thread_annotations.hpp"

namespace vesk::core {

struct KeyState {
  KeyState(LockboxState vault_state, SecurityState security_state)
      : security(std::move(security_state)), vault(std::move(vault_state)) {}

  // Serialises the key-changing commands (exclusive) against item writes that seal with the app
  // data key (shared). Taken before any other mutex.
  util::SharedMutex key_change ACQUIRED_BEFORE(lock_order::after_key_change);

  // The app lock with the app data key; never taken while db is held.
  util::Mutex security_mu ACQUIRED_AFTER(lock_order::after_settings_write)
      ACQUIRED_BEFORE(lock_order::after_security);
  SecurityState security GUARDED_BY(security_mu);

  // The lockbox key; may be taken with db held.
  util::Mutex vault_mu ACQUIRED_AFTER(lock_order::after_db) ACQUIRED_BEFORE(lock_order::after_vault);
  LockboxState vault GUARDED_BY(vault_mu);
};

}  // namespace vesk::core
