#pragma once
// Restoring a backup over the live database while the program runs.

#include <string>

#include "core/error.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
class App;
}

namespace vesk::backup {

class FileOps;

// Reads and checks the backup at `path` (read_backup_file; no state lock held; the live database
// is untouched by every failure up to here), swaps it in under the key-change and db mutexes, then reloads
// the settings, app-lock state, shortcuts and screen-capture protection from it, locks the lockbox, arms the
// next automatic copy and emits "vesk://restored". Besides the reading and checking errors of
// open_backup and write_verified_copy, fails with "Couldn't read the backup: {}" or the swap's
// error (the previous database is then back in place; after a failed roll-back the automatic
// backups stay off until restart). Restores run one at a time.
[[nodiscard]] Status restore_backup(core::App& app, const std::string& path, const util::SecureString* password,
                                    FileOps& ops);

}  // namespace vesk::backup
