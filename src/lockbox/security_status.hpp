#pragma once
// The app lock's status as security_status and the app-lock commands reply it.

#include <string>

#include "core/error.hpp"
#include "core/lock_config.hpp"
#include "core/lock_status.hpp"

namespace vesk::core {
struct AppState;
}
namespace vesk::platform {
class Clock;
}

namespace vesk::lockbox {

// Reads "vault.salt" under the db mutex, then (released) runs the app idle check under the
// security mutex and copies the state. A database error is returned.
[[nodiscard]] Result<core::SecurityStatus> security_status_of(core::AppState& state, platform::Clock& clock);

// {"config":{..},"locked":..,"vaultInitialized":..,"pinSet":..,"remainingMs":..,"keychainError":..}
std::string security_status_to_json(const core::SecurityStatus& status);

}  // namespace vesk::lockbox
