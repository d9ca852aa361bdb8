#pragma once
// A consistent copy of the live database through SQLite's online backup.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/error.hpp"

namespace vesk::core {
class Db;
}

namespace vesk::backup {

inline constexpr const char* kDatabaseUnavailable =
    "The database isn't open after a failed restore. Restart Vesk before making copies.";

inline constexpr const char* kDamagedDatabase = "The database is damaged, so no backup was made.";

// False for the in-memory placeholder that a failed roll-back leaves in the live slot.
bool holds_database_file(core::Db& db);

// The folder holding the database file, "." when the path has none.
std::filesystem::path database_dir(const std::string& db_path);

// The bytes of a complete database file copied from `live` (everything committed through it,
// also what is still only in the write-ahead log), via a temporary "vesk-snapshot-<id>.db" in
// `folder`, made 0600 and locked (flock) while in use, and always removed with its journals. The
// caller holds the db mutex for the whole call. Fails with kDamagedDatabase when the copy fails
// SQLite's integrity check (as the restore checks it), "Vesk can't write in its data folder {},
// ..." when the folder refuses the copy, a Database error from SQLite, an Io error making or reading the copy, or
// kDatabaseUnavailable when `live` is the in-memory placeholder a failed roll-back leaves.
[[nodiscard]] Result<std::vector<std::uint8_t>> snapshot_database(core::Db& live, const std::filesystem::path& folder);

// Removes the "vesk-snapshot-<id>.db" files in `folder`, with their journals, that no process is
// using: what a crash during a backup or an export left. Failures are ignored.
void remove_stale_snapshots(const std::filesystem::path& folder);

}  // namespace vesk::backup
