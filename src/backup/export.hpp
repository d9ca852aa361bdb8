#pragma once
// Copies of the database written where the user chooses.

#include <filesystem>

#include "core/error.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
class App;
}

namespace vesk::backup {

class FileOps;

// One backup file at `target` (its folder must exist), sealed only when `password` is given and
// not empty. Touches neither AutoBackupState nor the backup folder. Fails with
// "Pick a different place for the backup." for the live database's own files, or the snapshot's,
// build's or write's error; at most a ".partial" file is left behind.
[[nodiscard]] Status export_backup(core::App& app, const std::filesystem::path& target,
                                   const util::SecureString* password, FileOps& ops);

// A plain, compacted SQLite copy of the database at `dest` (VACUUM INTO a ".partial" file beside
// it, then renamed over it, so a failure keeps any earlier copy). `dest` is made absolute first,
// so it is never read as a URI; the copy is readable by its owner only (0600). Fails as
// export_backup for the live database's files; a folder at `dest` is an Io error; SQLite's
// failure a Database error.
[[nodiscard]] Status copy_database(core::App& app, const std::filesystem::path& dest, FileOps& ops);

}  // namespace vesk::backup
