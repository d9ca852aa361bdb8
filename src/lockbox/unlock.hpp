#pragma once
// Checking the master password and recording an unlock of the lockbox or the app.

#include <string_view>

#include "core/error.hpp"
#include "lockbox/vault_record.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
struct AppState;
}
namespace vesk::platform {
class Clock;
}

namespace vesk::lockbox {

struct LockboxState;
struct SecurityState;

// Loads the records under the db mutex, then derives with no mutex held. "Set a master password
// in the lockbox first." when there are none; else unlock_vault_record's errors.
[[nodiscard]] Result<UnlockedKeys> verify_master_password(core::AppState& state, std::string_view password);

// Holds `dek` as the lockbox key (the old one wiped) and restarts the idle period. The caller holds
// the vault mutex.
void mark_lockbox_unlocked(LockboxState& vault, util::SecureBytes dek, platform::Clock& clock);

// Unlocks the app and restarts its idle period; with an ADK it replaces the data key (the old one
// wiped), without one the data key stays as it was. The caller holds the security mutex.
void mark_app_unlocked(SecurityState& security, const util::SecureBytes* adk, platform::Clock& clock);

}  // namespace vesk::lockbox
