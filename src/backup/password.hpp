#pragma once
// The backup password in the system credential store.

#include "core/error.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
class App;
}

namespace vesk::backup {

// Stores a non-empty password (at least 8 characters, else "Use at least 8 characters for the
// backup password." before the store is touched; "Couldn't save to the system keychain: {}"), or
// removes the stored one for null or "" (a missing entry is fine; else "Couldn't remove the
// backup password from the system keychain: {}"). Does not change `backupEncrypted`.
[[nodiscard]] Status set_backup_password(core::App& app, const util::SecureString* password);

}  // namespace vesk::backup
