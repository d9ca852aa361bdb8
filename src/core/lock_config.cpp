/*
 * Turns the app-lock configuration into JSON and back. Reading starts from a default LockConfig
 * and overwrites the fields whose keys are present; the first bad value ends it with an error, so
 * a half-read configuration does not get out. Stored text goes through the strict parser first and
 * then the same reader.
 */
#include "core/lock_config.hpp"

#include <nlohmann/json.hpp>
#include <string_view>

#include "core/args.hpp"
#include "util/json.hpp"

namespace vesk::core {
namespace {

struct BoolField {
  const char* key;
  bool LockConfig::*field;
};

// Drives reading alone. A new flag needs a row here and a line in lock_config_to_json, or it is
// written but not read back, or the reverse.
constexpr BoolField kBools[] = {
    {"enabled", &LockConfig::enabled},
    {"lockOnHide", &LockConfig::lock_on_hide},
    {"lockOnSleep", &LockConfig::lock_on_sleep},
    {"unlockLockbox", &LockConfig::unlock_lockbox},
    {"encryptData", &LockConfig::encrypt_data},
    {"rememberDevice", &LockConfig::remember_device},
    {"contentProtection", &LockConfig::content_protection},
    {"blurInactive", &LockConfig::blur_inactive},
};

}  // namespace

std::string lock_config_to_json(const LockConfig& c) {
  // The ordered object keeps insertion order, so the assignments below fix the order of the
  // output.
  util::OrderedJson o = util::OrderedJson::object();
  o["enabled"] = c.enabled;
  o["idleMinutes"] = c.idle_minutes;
  o["lockOnHide"] = c.lock_on_hide;
  o["lockOnSleep"] = c.lock_on_sleep;
  o["unlockLockbox"] = c.unlock_lockbox;
  o["encryptData"] = c.encrypt_data;
  o["rememberDevice"] = c.remember_device;
  o["contentProtection"] = c.content_protection;
  o["blurInactive"] = c.blur_inactive;
  return util::dump_json(o);
}

std::expected<LockConfig, std::string> read_lock_config(const nlohmann::json& value) {
  if (!value.is_object()) return std::unexpected(util::invalid_type(value, "struct LockConfig"));
  LockConfig config;
  for (const auto& b : kBools) {
    auto it = value.find(b.key);
    // An absent key keeps its default, whereas an explicit null goes to read_bool and fails.
    if (it == value.end()) continue;
    auto v = core::read_bool(*it);
    if (!v) return std::unexpected(v.error());
    config.*(b.field) = *v;
  }
  if (auto it = value.find("idleMinutes"); it != value.end()) {
    auto v = core::read_u32(*it);
    if (!v) return std::unexpected(v.error());
    config.idle_minutes = *v;
  }
  return config;
}

std::optional<LockConfig> parse_lock_config(std::span<const std::uint8_t> text) {
  // Repeated keys are refused because otherwise one of two conflicting "enabled" values would win
  // unnoticed.
  auto parsed = util::parse_json(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                                 /*refuse_duplicate_keys=*/true);
  if (!parsed) return std::nullopt;
  auto config = read_lock_config(*parsed);
  if (!config) return std::nullopt;
  return *config;
}

}  // namespace vesk::core
