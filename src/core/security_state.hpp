#pragma once
// The in-memory app-lock state, held in the keys' part (core/key_state.hpp) behind its own mutex.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/lock_config.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {

// Wrong PINs in a row that remove the record.
inline constexpr std::uint32_t kPinAttempts = 5;

struct PinRecord {
  std::vector<std::uint8_t> sealed_keys;
  std::vector<std::uint8_t> salt;
  std::uint32_t tries = 0;
};

struct SecurityState {
  std::optional<PinRecord> pin;
  std::optional<std::string> keychain_error;
  std::chrono::system_clock::time_point last_activity{};
  LockConfig config;
  bool locked = false;
  std::optional<util::SecureBytes> data_key;  // 32 bytes; wiped when dropped
};

}  // namespace vesk::core
