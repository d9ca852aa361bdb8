#pragma once
// Reading a backup for a restore: opening its payload and checking the database inside it.

#include <filesystem>
#include <string>

#include "backup/backup_file.hpp"
#include "core/error.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::backup {

class FileOps;

// The whole backup file at `path`, read only once its first bytes and header look like a backup,
// and never more than the size the file had when opened. Opened without blocking and without
// following into devices: "Couldn't read the backup: {}" with the system's text when it cannot be
// opened or read (a folder: "Is a directory"), "Couldn't read the backup: it isn't a regular
// file." for a pipe, device or socket, and "This isn't a Vesk backup, or it's damaged." when the
// prefix or the header does not read.
[[nodiscard]] Result<util::SecureBytes> read_backup_file(const std::string& path);

// The database bytes inside a whole backup file. Fails, in this order, with
// "This isn't a Vesk backup, or it's damaged.", "This backup was made by a newer Vesk. Update
// first.", "This backup is sealed. Enter its password.", "This backup's header is damaged."
// (missing or non-canonical salt, missing kdf or one asking more than 256 MiB, 6 passes or 4 lanes, refused before any key work), the key derivation's
// own error, or "That isn't this backup's password.". `password` is only looked at for sealed files.
[[nodiscard]] Result<util::SecureBytes> open_backup(ByteView file, const util::SecureString* password);

// Writes `database` to `restore` (flushed) and checks it: "The backup doesn't hold a database.",
// "The database inside this backup is damaged.", a Database error, "This database isn't from
// Vesk.", or "This database holds something Vesk doesn't make (a trigger, view, table or index)."
// when its schema holds any object that this program's schema does not create (an older layout,
// holding fewer, passes). On a failed check the file is removed again.
[[nodiscard]] Status write_verified_copy(FileOps& ops, const std::filesystem::path& restore,
                                         const util::SecureBytes& database);

}  // namespace vesk::backup
