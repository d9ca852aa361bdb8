#pragma once
// The bodies of the lockbox commands. Each runs on a worker, answers the status after it, and
// leaves the records and the lockbox state as they were when it fails.

#include "core/error.hpp"
#include "lockbox/vault_status.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
struct AppState;
}

namespace vesk::lockbox {

// Sets the first master password and unlocks the lockbox with a new lockbox key. "The lockbox
// already has a master password." (tested before the length, and again right before storing);
// "Use at least 8 characters for the master password.". Holds the key-change mutex throughout.
[[nodiscard]] Result<core::VaultStatus> vault_setup(core::AppState& state, platform::Clock& clock,
                                              const util::SecureString& password);

// "Set a master password first."; "That isn't the master password." and the record's own errors.
// The app lock is not touched.
[[nodiscard]] Result<core::VaultStatus> vault_unlock(core::AppState& state, platform::Clock& clock,
                                               const util::SecureString& password);

// Wipes the lockbox key; no event (lock coordination sends those).
[[nodiscard]] Result<core::VaultStatus> vault_lock(core::AppState& state, platform::Clock& clock);

// Re-seals the same lockbox key (and app data key) under a key from `next`. "Set a master password
// first."; `current` is tested before the length of `next`. Holds the key-change mutex throughout.
[[nodiscard]] Result<core::VaultStatus> vault_change_password(core::AppState& state, platform::Clock& clock,
                                                        const util::SecureString& current,
                                                        const util::SecureString& next);

}  // namespace vesk::lockbox
