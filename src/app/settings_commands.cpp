#include "app/settings_commands.hpp"

#include <filesystem>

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
  return core::SettingsOwner::change(state, [&](const core::Settings& old) -> Result<core::Settings> {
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
    return next;
  });
}

std::string app_info_json(core::AppState& state) {
  const std::filesystem::path parent = std::filesystem::path(state.db_path).parent_path();
  util::OrderedJson o = util::OrderedJson::object();
  o["platform"] = "linux";
  o["version"] = VESK_VERSION;
  o["dataDir"] = util::to_valid_utf8(parent.string());
  return util::dump_json(o);
}

}  // namespace vesk::app
