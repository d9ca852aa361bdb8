#pragma once
// The user's 23 settings, stored whole as compact JSON under the meta key "settings".

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vesk::core {
class Db;
}

namespace vesk::core {

struct Settings {
  std::string theme = "system";
  std::string terminal = "auto";
  std::string editor_path;
  std::string claude_command = "claude";
  std::string claude_args;
  std::string codex_command = "codex";
  std::string codex_args;
  std::uint32_t auto_lock_minutes = 10;
  std::uint32_t clipboard_clear_seconds = 30;
  std::string currency;
  std::string shortcut = "Ctrl+Alt+M";
  bool shortcut_enabled = true;
  std::string quick_shortcut = "Ctrl+Shift+Space";
  bool quick_enabled = true;
  bool close_to_tray = false;
  std::map<std::string, double> fx_rates;  // std::less<std::string> orders by unsigned bytes
  nlohmann::json appearance;               // any value; null by default
  bool onboarded = false;
  std::optional<std::string> backup_folder;
  std::string backup_every = "change";
  std::uint32_t backup_keep = 10;
  bool backup_encrypted = false;
  bool auto_update = true;
};

Settings default_settings();

// Object form (unknown keys skipped) or array form (values in declaration order, at most 23).
// Any wrong type fails the whole reading; the error is the reader's description.
std::expected<Settings, std::string> read_settings(const nlohmann::json& value);

// Reads stored text: duplicate keys and trailing text are errors too.
std::expected<Settings, std::string> read_settings_text(std::string_view text);

// The stored record, or the defaults when it is missing or unreadable. Never fails.
Settings load_settings(Db& db);

std::string serialize_settings(const Settings& settings);

}  // namespace vesk::core
