#pragma once
// settings_get, settings_set and app_info.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/error.hpp"
#include "core/settings.hpp"

namespace vesk::core {
class App;
struct AppState;
}

namespace vesk::app {

core::Settings settings_get(core::AppState& state);

// Re-registers the shortcuts when their active pair changed, stores the record, applies the
// lockbox auto-lock time and replaces the record in memory. A copies folder chosen just now is
// made (a failure is left for the copies to report). On a shortcut failure the old ones are
// registered again and nothing is stored; on a write failure the shortcuts are restored too.
[[nodiscard]] Result<core::Settings> settings_set(core::App& app, core::AppState& state, core::Settings next);

// While the app is locked, settings_set may do one thing only: turn the custom CSS off for good
// (Ctrl Shift 0 on the lock screen, for a style that broke it). For a request whose appearance
// has a blank customCss while the stored one is not blank: the arguments that store the stored
// settings with that one change, whatever else the request holds. None otherwise.
std::optional<nlohmann::json> custom_css_off_while_locked(core::AppState& state, const nlohmann::json& args);

// {"platform","version","dataDir","lastBackupFailure"}: the last, `{message, whenMs}` of the
// automatic copy that failed, null once one succeeded.
std::string app_info_json(core::AppState& state);

}  // namespace vesk::app
