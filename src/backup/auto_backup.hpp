#pragma once
// Automatic backups: the process-wide bookkeeping and the pass the background thread runs.

#include <cstdint>
#include <optional>
#include <string>

#include "util/guarded.hpp"

namespace vesk::core {
class App;
}

namespace vesk::backup {

struct AutoBackupState {
  bool initialized = false;             // a copy (or a restore) happened in this run
  std::int64_t last_total_changes = 0;  // counted changes at the last copy; -1 after a restore
  std::int64_t last_backup_ms = 0;      // time of the last copy in this run, 0 when none
  bool halted = false;                  // a restore's roll-back failed: the live slot holds a placeholder
  std::string last_failure;             // why the last automatic copy failed, until a copy succeeds
  std::int64_t last_failure_ms = 0;
};

struct BackupFailure {
  std::string message;
  std::int64_t when_ms = 0;
};
// Why the last automatic copy failed and when; none once a copy succeeded (or none failed).
std::optional<BackupFailure> last_backup_failure();

// The one process-wide record. Never hold it together with an AppState mutex.
util::Guarded<AutoBackupState>::Locked lock_auto_backup_state();

enum class PassOutcome { NoState, NoFolder, Halted, Unchanged, TooSoon, Written, Failed };

// One pass: copies the settings, and when the database changed since the last copy (before the
// first copy of the run: when the database file or its WAL is newer than the folder's newest
// copy) and `backupEvery` allows it ("hour", "day"; anything else means every change), runs a
// backup; a last copy dated after now counts as made at the first pass that sees it. A failure goes to stderr
// as "keeping a backup copy: {}" and is kept in AutoBackupState for the Backup pane.
PassOutcome auto_backup_pass(core::App& app);

// Sleeps 30 s, then runs a pass every 60 s, forever. The body of the automatic-backup thread.
[[noreturn]] void auto_backup_loop(core::App& app);

}  // namespace vesk::backup
