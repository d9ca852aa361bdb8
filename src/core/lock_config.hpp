#pragma once
// The app-lock configuration, stored as JSON under the meta key "security".

#include <cstdint>
#include <expected>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>

namespace vesk::core {

struct LockConfig {
  bool enabled = false;
  std::uint32_t idle_minutes = 15;
  bool lock_on_hide = false;
  bool lock_on_sleep = true;  // kept for the page only
  bool unlock_lockbox = true;
  bool encrypt_data = false;
  bool remember_device = false;
  bool content_protection = false;
  bool blur_inactive = false;  // kept for the page only
  bool operator==(const LockConfig&) const = default;
};

// Compact JSON, the nine keys in declaration order.
std::string lock_config_to_json(const LockConfig& config);

// Any subset of the keys over the defaults; unknown keys skipped. A value of the wrong type fails
// the whole object with the reader's description (no partial result).
std::expected<LockConfig, std::string> read_lock_config(const nlohmann::json& value);

// The stored text: one JSON object, no duplicate keys, nothing after it. None when unreadable.
std::optional<LockConfig> parse_lock_config(std::span<const std::uint8_t> text);

}  // namespace vesk::core
