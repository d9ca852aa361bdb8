/*
 * Turns the settings into JSON text and back. Stored bytes go from load_settings through
 * read_settings_text to read_settings, which starts from the defaults and lets a table of keys and
 * readers overwrite the fields found in the input. A reader answers an error text or nothing; the
 * first error discards the partly filled result, and load_settings then uses the defaults.
 * serialize_settings names the same keys by hand, so a new setting must be added to the struct,
 * the table and the writer alike.
 */
#include "core/settings.hpp"

#include <cmath>
#include <functional>
#include <vector>

#include "core/db.hpp"
#include "core/meta.hpp"
#include "util/json.hpp"

namespace vesk::core {
namespace {

using util::Json;
using Reader = std::function<std::optional<std::string>(Settings&, const Json&)>;

// Like the two helpers below, answers nothing on success and an error text otherwise; the target
// is written after the check, so a refused value leaves it as it was.
std::optional<std::string> take_text(std::string& out, const Json& v) {
  if (!v.is_string()) return util::invalid_type(v, "a string");
  out = v.get<std::string>();
  return std::nullopt;
}

// The range check is left to read_u32: -1, 1.5 and 4294967296 are refused rather than wrapped or
// rounded.
std::optional<std::string> take_u32(std::uint32_t& out, const Json& v) {
  auto read = util::read_u32(v);
  if (!read) return read.error();
  out = *read;
  return std::nullopt;
}

std::optional<std::string> take_bool(bool& out, const Json& v) {
  if (!v.is_boolean()) return util::invalid_type(v, "a boolean");
  out = v.get<bool>();
  return std::nullopt;
}

// One setting: its JSON key and the function that checks a value and stores it in the struct.
struct Field {
  const char* key;
  Reader read;
};

// The position in this table is the position in the array form, so entries must stay in the
// struct's declaration order; swapping two would silently read old arrays into the wrong fields.
// Built on the first call and shared by reference afterwards.
const std::vector<Field>& fields() {
  static const std::vector<Field> kFields = {
      {"theme", [](Settings& s, const Json& v) { return take_text(s.theme, v); }},
      {"terminal", [](Settings& s, const Json& v) { return take_text(s.terminal, v); }},
      {"editorPath", [](Settings& s, const Json& v) { return take_text(s.editor_path, v); }},
      {"claudeCommand", [](Settings& s, const Json& v) { return take_text(s.claude_command, v); }},
      {"claudeArgs", [](Settings& s, const Json& v) { return take_text(s.claude_args, v); }},
      {"codexCommand", [](Settings& s, const Json& v) { return take_text(s.codex_command, v); }},
      {"codexArgs", [](Settings& s, const Json& v) { return take_text(s.codex_args, v); }},
      {"autoLockMinutes", [](Settings& s, const Json& v) { return take_u32(s.auto_lock_minutes, v); }},
      {"clipboardClearSeconds", [](Settings& s, const Json& v) { return take_u32(s.clipboard_clear_seconds, v); }},
      {"currency", [](Settings& s, const Json& v) { return take_text(s.currency, v); }},
      {"shortcut", [](Settings& s, const Json& v) { return take_text(s.shortcut, v); }},
      {"shortcutEnabled", [](Settings& s, const Json& v) { return take_bool(s.shortcut_enabled, v); }},
      {"quickShortcut", [](Settings& s, const Json& v) { return take_text(s.quick_shortcut, v); }},
      {"quickEnabled", [](Settings& s, const Json& v) { return take_bool(s.quick_enabled, v); }},
      {"closeToTray", [](Settings& s, const Json& v) { return take_bool(s.close_to_tray, v); }},
      {"fxRates",
       [](Settings& s, const Json& v) -> std::optional<std::string> {
         if (!v.is_object()) return util::invalid_type(v, "a map");
         // Rates are gathered aside and moved in once the whole map has passed. Whole numbers are
         // accepted and become doubles, so 1 is later written as 1.0.
         std::map<std::string, double> rates;
         for (auto it = v.begin(); it != v.end(); ++it) {
           if (!it.value().is_number()) return util::invalid_type(it.value(), "f64");
           rates[it.key()] = it.value().get<double>();
         }
         s.fx_rates = std::move(rates);
         return std::nullopt;
       }},
      {"appearance",
       [](Settings& s, const Json& v) -> std::optional<std::string> {
         s.appearance = v;
         return std::nullopt;
       }},
      {"onboarded", [](Settings& s, const Json& v) { return take_bool(s.onboarded, v); }},
      {"backupFolder",
       [](Settings& s, const Json& v) -> std::optional<std::string> {
         // Null is a valid value here and means no folder, unlike for the other texts, where null
         // is a type error.
         if (v.is_null()) {
           s.backup_folder.reset();
           return std::nullopt;
         }
         if (!v.is_string()) return util::invalid_type(v, "a string");
         s.backup_folder = v.get<std::string>();
         return std::nullopt;
       }},
      {"backupEvery", [](Settings& s, const Json& v) { return take_text(s.backup_every, v); }},
      {"backupKeep", [](Settings& s, const Json& v) { return take_u32(s.backup_keep, v); }},
      {"backupEncrypted", [](Settings& s, const Json& v) { return take_bool(s.backup_encrypted, v); }},
      {"autoUpdate", [](Settings& s, const Json& v) { return take_bool(s.auto_update, v); }},
  };
  return kFields;
}

}  // namespace

Settings default_settings() { return Settings{}; }

std::expected<Settings, std::string> read_settings(const Json& value) {
  Settings s = default_settings();
  const auto& table = fields();
  if (value.is_object()) {
    // Json objects iterate in sorted key order, so with several bad values the error reported is
    // that of the first key by name, not by position in the text. A key that matches no table
    // entry runs through the inner loop and is ignored.
    for (auto it = value.begin(); it != value.end(); ++it) {
      for (const auto& field : table) {
        if (it.key() != field.key) continue;
        if (auto error = field.read(s, it.value())) return std::unexpected(*error);
        break;
      }
    }
    return s;
  }
  if (value.is_array()) {
    if (value.size() > table.size())
      return std::unexpected("invalid length " + std::to_string(value.size()) + ", expected struct Settings with 23 elements");
    // Element i goes to table entry i, and fields past the end keep their defaults:
    // ["dark","xterm"] sets theme and terminal, and an empty array gives plain defaults.
    for (std::size_t i = 0; i < value.size(); ++i)
      if (auto error = table[i].read(s, value[i])) return std::unexpected(*error);
    return s;
  }
  return std::unexpected(util::invalid_type(value, "struct Settings"));
}

std::expected<Settings, std::string> read_settings_text(std::string_view text) {
  // Duplicates must be refused while parsing, because the parsed object holds one value per key
  // and could no longer show them.
  auto parsed = util::parse_json(text, /*refuse_duplicate_keys=*/true);
  if (!parsed) return std::unexpected(parsed.error());
  return read_settings(*parsed);
}

Settings load_settings(Db& db) {
  auto stored = meta_get(db, "settings");
  // Two levels: the outer test catches a failed read of the database, the inner one a record that
  // was never stored.
  if (!stored || !stored->has_value()) return default_settings();
  const auto& bytes = **stored;
  auto read = read_settings_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return read ? *read : default_settings();
}

std::string serialize_settings(const Settings& s) {
  util::OrderedJson o = util::OrderedJson::object();
  o["theme"] = s.theme;
  o["terminal"] = s.terminal;
  o["editorPath"] = s.editor_path;
  o["claudeCommand"] = s.claude_command;
  o["claudeArgs"] = s.claude_args;
  o["codexCommand"] = s.codex_command;
  o["codexArgs"] = s.codex_args;
  o["autoLockMinutes"] = s.auto_lock_minutes;
  o["clipboardClearSeconds"] = s.clipboard_clear_seconds;
  o["currency"] = s.currency;
  o["shortcut"] = s.shortcut;
  o["shortcutEnabled"] = s.shortcut_enabled;
  o["quickShortcut"] = s.quick_shortcut;
  o["quickEnabled"] = s.quick_enabled;
  o["closeToTray"] = s.close_to_tray;
  util::OrderedJson rates = util::OrderedJson::object();
  // JSON has no infinity or NaN, so such a rate is written as null.
  for (const auto& [key, rate] : s.fx_rates) rates[key] = std::isfinite(rate) ? util::OrderedJson(rate) : util::OrderedJson();
  o["fxRates"] = std::move(rates);
  // The source type sorts its keys; the trip through text rebuilds the value in the ordered type
  // with that same order.
  o["appearance"] = util::OrderedJson::parse(util::dump_json(s.appearance));
  o["onboarded"] = s.onboarded;
  o["backupFolder"] = s.backup_folder ? util::OrderedJson(*s.backup_folder) : util::OrderedJson();
  o["backupEvery"] = s.backup_every;
  o["backupKeep"] = s.backup_keep;
  o["backupEncrypted"] = s.backup_encrypted;
  o["autoUpdate"] = s.auto_update;
  return util::dump_json(o);
}

}  // namespace vesk::core
