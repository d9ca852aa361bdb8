#pragma once
// Reading a backup for a restore: opening its payload and checking the database inside it.

#include <filesystem>

#include "backup/backup_file.hpp"
#include "core/error.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::backup {

class FileOps;

// Highest key-derivation cost a backup header may ask for.
inline constexpr std::uint32_t kMaxKdfMemoryKib = 1u << 20;  // 1 GiB
inline constexpr std::uint32_t kMaxKdfPasses = 16;
inline constexpr std::uint32_t kMaxKdfLanes = 16;

// The database bytes inside a whole backup file. Fails, in this order, with
// "This isn't a Vesk backup, or it's damaged.", "This backup was made by a newer Vesk. Update
// first.", "This backup is sealed. Enter its password.", "This backup's header is damaged."
// (missing or non-canonical salt, missing or too costly kdf), the key derivation's own error,
// or "That isn't this backup's password.". `password` is only looked at for sealed files.
[[nodiscard]] Result<util::SecureBytes> open_backup(ByteView file, const util::SecureString* password);

// Writes `database` to `restore` (flushed) and checks it: "The backup doesn't hold a database.",
// "The database inside this backup is damaged.", a Database error, or "This database isn't from
// Vesk.". On a failed check the file is removed again.
[[nodiscard]] Status write_verified_copy(FileOps& ops, const std::filesystem::path& restore,
                                         const util::SecureBytes& database);

}  // namespace vesk::backup
