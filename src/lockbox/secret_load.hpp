#pragma once
// Reading one lockbox entry for reveal and copy.

#include <string>

#include "core/error.hpp"
#include "crypto/secret.hpp"

namespace vesk::core {
class App;
}

namespace vesk::lockbox {

// The Secret of a secret item, binned ones included. Fails with "The lockbox is locked.", "That
// secret no longer exists." (no row, or not a secret), a database error, or open_secret's errors.
// Takes the vault mutex, then the db mutex, never both. A use restarts the lockbox idle period; a
// read (the 2FA code a widget polls on a timer) does not, so a shown code never keeps it open.
enum class KeyUse { Use, Read };
[[nodiscard]] Result<crypto::Secret> load_secret(core::App& app, const std::string& id, KeyUse use = KeyUse::Use);

// {"data","title"} of the entry; its tags are not sent.
[[nodiscard]] Result<std::string> vault_reveal(core::App& app, const std::string& id);

}  // namespace vesk::lockbox
