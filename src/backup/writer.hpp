#pragma once
// One backup into a folder: snapshot, build, atomic write, bookkeeping and pruning.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "backup/backup_list.hpp"
#include "core/error.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
class App;
struct AppState;
struct Settings;
}  // namespace vesk::core

namespace vesk::backup {

class FileOps;

inline constexpr const char* kCredentialService = "app.vesk.desktop";
inline constexpr const char* kPasswordAccount = "backup-password";

// `backupFolder` trimmed of Unicode white space; none when null or blank.
std::optional<std::filesystem::path> backup_folder(const core::Settings& settings);

// "vesk-backup-YYYYMMDD-HHMM[SS].veskbk" in UTC (proleptic Gregorian, floor division).
std::string backup_file_name(std::int64_t ms, bool with_seconds);

// "The folder for copies, {}, can't be reached. Connect its drive, or choose another folder."
AppError folder_unreachable(const std::filesystem::path& folder);

// The stored backup password; "Couldn't read the backup password from the system keychain: {}"
// with the store's cause, a missing entry included.
[[nodiscard]] Result<util::SecureString> read_backup_password(core::App& app);

// Makes one copy in `folder`, records it in AutoBackupState (clearing a recorded failure) and
// prunes the copier's own copies to max(keep, 1), the new one always kept, those dated after now
// ranked last (failed deletions go to stderr as "pruning backups: {}"). A missing folder is not
// made again: it fails with folder_unreachable.
// Takes the db mutex for the snapshot only; the first failure returns with AutoBackupState
// unchanged and nothing but perhaps a ".partial" file written.
[[nodiscard]] Result<BackupEntry> run_backup(core::App& app, const std::filesystem::path& folder, std::uint32_t keep,
                                             bool encrypted, FileOps& ops);
[[nodiscard]] Result<BackupEntry> run_backup(core::App& app, const std::filesystem::path& folder, std::uint32_t keep,
                                             bool encrypted);

}  // namespace vesk::backup
