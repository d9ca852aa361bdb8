#pragma once
// The page's first items_list after start is the largest reply it waits for before its window
// shows. The program computes it while the web process starts and hands it over when nothing it
// was read from has changed since: the same database connection with no row changed by it or
// another, and the app data key and the lockbox key each still there or still absent.

#include <chrono>
#include <optional>
#include <string>

#include "core/first_list_slot.hpp"

namespace vesk::core {
class App;
}

namespace vesk::store {

class Db;

// Reads the database's part of the stamp; the caller holds the db mutex.
void stamp_database(Db& db, ListStamp& stamp);

// Computes the live items' list for the first items_list and keeps it up to `keep`. Blocks for
// that long: run it on a thread of its own.
void warm_first_list(core::App& app, std::chrono::milliseconds keep);

// The warmed list's JSON, when there is one and it still answers items_list now; once.
[[nodiscard]] std::optional<std::string> take_first_list(core::App& app);

}  // namespace vesk::store
