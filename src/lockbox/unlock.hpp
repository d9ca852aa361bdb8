#pragma once
// Checking the master password.

#include <string_view>

#include "core/error.hpp"
#include "lockbox/vault_record.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
struct AppState;
}

namespace vesk::lockbox {

// Loads the records under the db mutex, then derives with no mutex held. "Set a master password
// in the lockbox first." when there are none; else unlock_vault_record's errors.
[[nodiscard]] Result<UnlockedKeys> verify_master_password(core::AppState& state, std::string_view password);

}  // namespace vesk::lockbox
