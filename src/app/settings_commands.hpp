#pragma once
// settings_get, settings_set and app_info.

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
// lockbox auto-lock time and replaces the record in memory. On a shortcut failure the old ones are
// registered again and nothing is stored; on a write failure the shortcuts are restored too.
[[nodiscard]] Result<core::Settings> settings_set(core::App& app, core::AppState& state, core::Settings next);

// {"platform","version","dataDir"}
std::string app_info_json(core::AppState& state);

}  // namespace vesk::app
