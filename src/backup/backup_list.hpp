#pragma once
// Listing the backups of a folder, newest first.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::backup {

struct BackupEntry {
  std::filesystem::path file;  // the native path, what pruning deletes
  std::string path;            // the path as text, invalid UTF-8 replaced by U+FFFD
  std::uint64_t size = 0;
  std::int64_t when_ms = 0;
};

// {"path":..,"size":..,"whenMs":..}
std::string serialize_backup_entry(const BackupEntry& entry);
std::string serialize_backup_entries(const std::vector<BackupEntry>& entries);

// Every regular, non-link file named *.veskbk (case-sensitive, something before the dot), with
// the header's createdMs when the first 4096 bytes hold a readable header, else the file's
// last-write time. Sorted by time, then path, both descending. Never fails: an unlistable folder
// gives an empty list.
std::vector<BackupEntry> list_backups(const std::filesystem::path& folder);

// True for a name the copier gives its own copies, "vesk-backup-" + the date (eight or more
// digits) + "-" + four or six digits + ".veskbk": the only files pruning may delete, so a backup
// the person exported into the folder under a name of their own is never removed.
bool is_copier_name(std::string_view name);

// The entries dated after `now_ms` moved behind the others, each group in its order: a copy made
// while the clock was ahead must not outrank the real ones, in the list or when pruning.
void rank_future_last(std::vector<BackupEntry>& entries, std::int64_t now_ms);

// Unix milliseconds of a file time, 0 before 1970.
std::int64_t file_time_ms(std::filesystem::file_time_type time);

}  // namespace vesk::backup
