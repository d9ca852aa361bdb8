#pragma once
// The lockbox's status as every lockbox command replies it.

#include <string>

#include "core/error.hpp"
#include "core/lock_status.hpp"

namespace vesk::core {
struct AppState;
}
namespace vesk::platform {
class Clock;
}

namespace vesk::lockbox {

// Reads "vault.salt" under the db mutex, then (released) runs the lockbox idle check under the
// vault mutex. Reading is no use of the key. A database error is returned.
[[nodiscard]] Result<core::VaultStatus> vault_status_of(core::AppState& state, platform::Clock& clock);

// {"initialized":..,"unlocked":..,"remainingMs":..|null}
std::string vault_status_to_json(const core::VaultStatus& status);

}  // namespace vesk::lockbox
