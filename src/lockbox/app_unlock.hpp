#pragma once
// Unlocking the app with the master password and locking it on demand.

#include "core/error.hpp"
#include "lockbox/security_status.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
class App;
struct AppState;
}  // namespace vesk::core
namespace vesk::platform {
class Clock;
}

namespace vesk::lockbox {

// Unlocks the app (the data key becomes the stored ADK when there is one) and, when unlockLockbox
// is on, the lockbox. The master-password errors, nothing changed. Does not look at `enabled`.
// Holds the key-change mutex throughout; the security and vault mutexes one after the other.
[[nodiscard]] Result<core::SecurityStatus> app_unlock(core::AppState& state, platform::Clock& clock,
                                                const util::SecureString& password);

// Locks the app when the lock is on and the lockbox always, with the windows and events of the
// lock coordination; the status shows `locked` false while the lock is off.
[[nodiscard]] Result<core::SecurityStatus> app_lock(core::App& app);

}  // namespace vesk::lockbox
