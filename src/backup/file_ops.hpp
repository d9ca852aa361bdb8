#pragma once
// The file operations that writing backups and swapping a restored database consist of, behind
// one seam so tests can fail any of them (or stop the process) at a chosen step. Every failure is
// AppError::Io with the system's text.

#include <filesystem>
#include <span>
#include <cstdint>

#include "core/error.hpp"

namespace vesk::backup {

class FileOps {
 public:
  virtual ~FileOps() = default;
  // Creates or truncates `path` (never through a symbolic link), writes all bytes and flushes them.
  [[nodiscard]] virtual Status write_flushed(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
  // Creates `path` anew (O_EXCL, no link followed, without blocking on a pipe), checks it is a
  // regular file of this user's, writes all bytes and flushes them; a failed write removes it.
  // EEXIST when anything is already there.
  [[nodiscard]] virtual Status write_new(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
  // rename(2): replaces `to` in one step.
  [[nodiscard]] virtual Status rename(const std::filesystem::path& from, const std::filesystem::path& to);
  // Removes a file; a missing one is success.
  [[nodiscard]] virtual Status remove(const std::filesystem::path& path);
  // A second name for the same file (hard link); `to` must not exist.
  [[nodiscard]] virtual Status link(const std::filesystem::path& from, const std::filesystem::path& to);
  // A flushed byte copy; `to` is created or truncated.
  [[nodiscard]] virtual Status copy_flushed(const std::filesystem::path& from, const std::filesystem::path& to);
  // Flushes a folder's entries, so renames and links inside it survive a power loss.
  [[nodiscard]] virtual Status flush_folder(const std::filesystem::path& folder);
};

// The real file system.
FileOps& system_file_ops();

// Writes target + ".partial" (created anew, so nothing planted there is written through or
// waited on), flushed, then renames it over `target`. A ".partial" left there before is removed
// first only when it is a regular file of this user's; anything else there fails with "Couldn't
// write the backup: {partial} is in the way. Remove it and try again.". A failed write removes
// the partial file and names the folder: "There's no space left in {folder} for the backup." when
// the disk is full, else "Couldn't write the backup in {folder}: {cause}". On a failed rename the
// partial file is removed and the rename's Io error returned. Readers see the old file or the new
// one, never part of one.
[[nodiscard]] Status write_file_atomic(FileOps& ops, const std::filesystem::path& target,
                                       std::span<const std::uint8_t> bytes);

}  // namespace vesk::backup
