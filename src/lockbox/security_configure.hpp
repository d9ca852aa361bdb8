#pragma once
// Changing the app-lock configuration: the lock itself, at-rest encryption of the items and the
// remembered device key need the master password; every other field changes at once.

#include "core/error.hpp"
#include "core/lock_config.hpp"
#include "lockbox/security_status.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
class App;
}

namespace vesk::lockbox {

// Stores `next` (with encryptData and rememberDevice forced off while `enabled` is off) and brings
// the state, the items and the credential store up to date, then applies its screen-capture
// protection to every window. A change of enabled, encryptData or rememberDevice needs `password`:
// "Enter your master password to change this." without one, else the master-password errors.
// Turning the lock on makes the ADK when none is stored (it stays stored even when a later step
// fails, and any PIN record, which cannot hold it, is dropped); turning it off leaves the app
// unlocked. "Couldn't save to the system
// keychain: " + cause; "No app key to open your data with."; AppError::AppLocked for an
// unprotected change once the idle period has run out. On failure the items, "security" and the
// state are as before, and a credential stored by this call is removed again. Holds the key-change
// mutex throughout; the security and db mutexes never together.
[[nodiscard]] Result<core::SecurityStatus> security_configure(core::App& app, core::LockConfig next,
                                                        const util::SecureString* password);

}  // namespace vesk::lockbox
