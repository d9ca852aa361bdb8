#pragma once
// The one-time preparation of a running program.

#include <chrono>
#include <string>

#include <cstdint>

#include "core/error.hpp"

namespace vesk::core {
class Db;
}

namespace vesk::core {
class App;
}

namespace vesk::app {

struct SetupOptions {
  std::string data_dir;
  bool start_threads = true;  // the automatic-backup, idle-lock and window-fallback threads
  bool build_tray = true;
  std::chrono::milliseconds main_fallback_delay{std::chrono::seconds(5)};  // the wait before `main` is shown for the page
};

// Creates the data folder, opens the database, empties the old part of the bin, loads the
// settings and the app-lock state, manages AppState, applies screen-capture protection and
// registers the shortcuts, builds the tray and starts the worker threads. Fails for the data
// folder, the database, the tray or a thread that can't be started.
[[nodiscard]] Status setup(core::App& app, const SetupOptions& options);

// Deletes items binned more than 30 days before `now_ms`, then index rows whose item is gone.
[[nodiscard]] Status purge_old_bin_entries(core::Db& db, std::int64_t now_ms);

}  // namespace vesk::app
