#pragma once
// What the app lock and the lockbox show of themselves: the replies of security_status,
// vault_status and the commands that change them.

#include <cstdint>
#include <optional>
#include <string>

#include "core/lock_config.hpp"

namespace vesk::core {

struct SecurityStatus {
  LockConfig config;
  bool locked = false;
  bool vault_initialized = false;
  bool pin_set = false;
  std::optional<std::int64_t> remaining_ms;  // only while enabled, unlocked and idleMinutes > 0
  std::optional<std::string> keychain_error;
};

struct VaultStatus {
  bool initialized = false;
  bool unlocked = false;
  std::optional<std::int64_t> remaining_ms;  // none when no auto-lock or locked
};

}  // namespace vesk::core
