#pragma once
// Swapping a verified restore copy in for the live database file.

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/error.hpp"

namespace vesk::core {
class Db;
}

namespace vesk::backup {

class FileOps;

struct SwapPaths {
  std::filesystem::path db;       // vesk.db
  std::filesystem::path restore;  // vesk.db.restore, written and verified
  std::filesystem::path bak;      // vesk.db.bak, the previous database afterwards
  std::filesystem::path wal, shm, restore_journal;
};
SwapPaths swap_paths(const std::string& db_path);

// Removes the vesk.db.restore (and its journals) that a restore stopped before its swap left: a
// decrypted copy of a whole backup. The swap renames it in one step, so one found at start-up was
// never the live file. Failures are ignored.
void remove_stale_restore(const std::string& db_path);

struct SwapOutcome {
  Status status;
  bool placeholder_left = false;  // the roll-back could not reopen any database
};

// On the live connection, whose db mutex the caller holds throughout: checkpoints the live WAL
// (refusing on failure), puts an in-memory placeholder in its place, closes the live connection,
// keeps the live file as vesk.db.bak (hard link, else a flushed copy; without either the swap does
// not go on), removes the WAL files, renames the restore copy over vesk.db in one step, flushes the
// folder and opens the result with open_db. vesk.db exists at every moment. When the rename or the
// open fails, the previous file is put back and reopened; when even that fails the placeholder
// stays.
SwapOutcome swap_database(const SwapPaths& paths, core::Db& slot, FileOps& ops, std::int64_t now_ms);

}  // namespace vesk::backup
