#pragma once

#include <string>

#include "core/error.hpp"

namespace vesk::core {

inline constexpr const char* kAppIdentifier = "app.vesk.desktop";

// $XDG_DATA_HOME/app.vesk.desktop, or ~/.local/share/app.vesk.desktop.
[[nodiscard]] Result<std::string> resolve_data_dir();

}  // namespace vesk::core
