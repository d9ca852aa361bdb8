#pragma once

#include <string>

#include "core/error.hpp"

namespace vesk::core {

inline constexpr const char* kAppIdentifier = "app.vesk.desktop";

// $XDG_DATA_HOME/app.vesk.desktop, or ~/.local/share/app.vesk.desktop.
[[nodiscard]] Result<std::string> resolve_data_dir();

// $XDG_CACHE_HOME/app.vesk.desktop, or ~/.cache/app.vesk.desktop: what can be made again (the web
// engine's caches). The same Io error as resolve_data_dir.
[[nodiscard]] Result<std::string> resolve_cache_dir();

// Makes the data folder (and any missing parents), readable by its owner only (0700, an existing
// folder tightened too), and the database `file` inside it and its -wal and -shm files 0600 (an
// absent database is created empty with that mode, so SQLite's own files inherit it). Io error
// with the system's text when the folder cannot be made.
[[nodiscard]] Status prepare_data_dir(const std::string& dir, const std::string& file);

}  // namespace vesk::core
