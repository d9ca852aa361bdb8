#pragma once
// The in-memory lockbox state, held in the keys' part (core/key_state.hpp) behind its own mutex.

#include <chrono>
#include <optional>

#include "util/secure_bytes.hpp"

namespace vesk::core {

struct LockboxState {
  std::optional<std::chrono::seconds> auto_lock;  // none: never locks by idle time
  std::chrono::system_clock::time_point last_use{};
  std::optional<util::SecureBytes> key;  // 32 bytes, present exactly while unlocked
};

}  // namespace vesk::core
