/*
 * Reads and replaces the settings record, reports facts about the running program as JSON, and
 * builds the one settings change a locked app may make. A replacement runs inside
 * SettingsOwner::change in a fixed order: shortcuts, database, lockbox time. The steps that can
 * fail therefore come before the new record is answered. The locked path only computes arguments
 * and stores nothing itself.
 */
#include "app/settings_commands.hpp"

#include <filesystem>

#include "backup/auto_backup.hpp"
#include "backup/writer.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/keys.hpp"
#include "core/meta.hpp"
#include "core/settings_owner.hpp"
#include "core/shortcuts.hpp"
#include "store/items.hpp"
#include "util/json.hpp"
#include "util/unicode.hpp"

namespace vesk::app {

core::Settings settings_get(core::AppState& state) { return core::SettingsOwner::now(state); }

Result<core::Settings> settings_set(core::App& app, core::AppState& state, core::Settings next) {
  std::optional<std::filesystem::path> chosen;  // a copies folder chosen just now
  auto saved = core::SettingsOwner::change(state, [&](const core::Settings& old) -> Result<core::Settings> {
    // Compares the active pairs, not the raw text, so an edit from "Ctrl+Alt+M" to "  Ctrl+Alt+M "
    // registers nothing.
    const bool shortcuts_changed = core::active_shortcuts(old) != core::active_shortcuts(next);
    if (shortcuts_changed) {
      if (auto ok = core::register_shortcuts(app, next); !ok) {
        (void)core::register_shortcuts(app, old);
        return fail(ok.error());
      }
    }
    if (auto ok = store::Items::with_db(
            state, [&](core::Db& db) { return core::meta_set(db, "settings", core::serialize_settings(next)); });
        !ok) {
      // Keep what is in force consistent with what is stored.
      if (shortcuts_changed) (void)core::register_shortcuts(app, old);
      return fail(ok.error());
    }
    core::Keys::set_lockbox_auto_lock(state, next.auto_lock_minutes);
    // Stays empty when the folder is the same as before, so saving an unrelated setting doesn't
    // bring back a folder the user removed.
    if (auto folder = backup::backup_folder(next); folder && folder != backup::backup_folder(old)) chosen = folder;
    return next;
  });
  // The copies folder is made only when chosen; later copies never make it again (see run_backup).
  if (saved && chosen) {
    // With an error code a failed creation doesn't throw. The record is already saved here, so the
    // answer stays a success.
    std::error_code ec;
    std::filesystem::create_directories(*chosen, ec);
  }
  return saved;
}

std::string app_info_json(core::AppState& state) {
  const std::filesystem::path parent = std::filesystem::path(state.db_path).parent_path();
  util::OrderedJson o = util::OrderedJson::object();
  o["platform"] = "linux";
  o["version"] = VESK_VERSION;
  // A Linux path may hold bytes that aren't UTF-8, which JSON text can't carry.
  o["dataDir"] = util::to_valid_utf8(parent.string());
  if (auto failed = backup::last_backup_failure()) {
    o["lastBackupFailure"] = {{"message", failed->message}, {"whenMs", failed->when_ms}};
  } else {
    o["lastBackupFailure"] = nullptr;
  }
  return util::dump_json(o);
}

namespace {

// A missing key, a value that isn't a string and text of whitespace alone all count as blank.
bool blank_custom_css(const nlohmann::json& appearance) {
  if (!appearance.is_object()) return true;
  auto css = appearance.find("customCss");
  if (css == appearance.end() || !css->is_string()) return true;
  const auto& text = css->get_ref<const std::string&>();
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

std::optional<nlohmann::json> custom_css_off_while_locked(core::AppState& state, const nlohmann::json& args) {
  if (!args.is_object()) return std::nullopt;
  auto asked = args.find("settings");
  if (asked == args.end() || !asked->is_object()) return std::nullopt;
  auto appearance = asked->find("appearance");
  // The key itself must be present: blank_custom_css also answers true for a missing one, so a
  // request that merely left it out would otherwise pass.
  if (appearance == asked->end() || !appearance->is_object() || !appearance->contains("customCss") ||
      !blank_custom_css(*appearance))
    return std::nullopt;
  core::Settings current = settings_get(state);
  if (blank_custom_css(current.appearance)) return std::nullopt;
  current.appearance["customCss"] = "";
  auto stored = util::parse_json(core::serialize_settings(current));
  if (!stored) return std::nullopt;
  return nlohmann::json{{"settings", std::move(*stored)}};
}

}  // namespace vesk::core
