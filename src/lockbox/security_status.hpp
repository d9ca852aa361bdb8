#pragma once
// The app lock's status record, the reply of security_status and the app-lock commands.

#include <cstdint>
#include <optional>
#include <string>

#include "core/error.hpp"
#include "core/lock_config.hpp"

namespace vesk::core {
struct AppState;
}
namespace vesk::platform {
class Clock;
}

namespace vesk::lockbox {

struct SecurityStatus {
  LockConfig config;
  bool locked = false;
  bool vault_initialized = false;
  bool pin_set = false;
  std::optional<std::int64_t> remaining_ms;  // only while enabled, unlocked and idleMinutes > 0
  std::optional<std::string> keychain_error;
};

// Reads "vault.salt" under the db mutex, then (released) runs the app idle check under the
// security mutex and copies the state. A database error is returned.
[[nodiscard]] Result<SecurityStatus> security_status_of(core::AppState& state, platform::Clock& clock);

// {"config":{..},"locked":..,"vaultInitialized":..,"pinSet":..,"remainingMs":..,"keychainError":..}
std::string security_status_to_json(const SecurityStatus& status);

}  // namespace vesk::lockbox
