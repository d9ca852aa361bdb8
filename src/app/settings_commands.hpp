#pragma once
// settings_get, settings_set and app_info.

#include <string>

#include "core/error.hpp"
#include "core/settings.hpp"

namespace vesk::core {

class App;
struct AppState;

Settings settings_get(AppState& state);

// Re-registers the shortcuts when their active pair changed, stores the record, applies the
// lockbox auto-lock time and replaces the record in memory. A copies folder chosen just now is
// made (a failure is left for the copies to report). On a shortcut failure the old ones are
// registered again and nothing is stored; on a write failure the shortcuts are restored too.
[[nodiscard]] Result<Settings> settings_set(App& app, AppState& state, Settings next);

// {"platform","version","dataDir","lastBackupFailure"}: the last, `{message, whenMs}` of the
// automatic copy that failed, null once one succeeded.
std::string app_info_json(AppState& state);

}  // namespace vesk::core
