/*
 * Puts bytes on disk so that a finished file appears under its final name or not at all. FileOps
 * wraps the system calls and turns errno into a Status; its writing methods share write_all for
 * the bytes and finish for the flush and close. write_file_atomic drives these through the FileOps
 * it is given: clear a stale partial file, write a new one, rename it, flush the folder. The order
 * matters, since the data must be flushed before the rename exposes it.
 */
#include "backup/file_ops.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/file_system.hpp"
#include "util/unicode.hpp"

namespace vesk::backup {
namespace {

// write may accept only part of the data: if it takes 1000 of 4096 bytes, the loop goes on with
// the remaining 3096. An interrupted call is retried from the same place.
Status write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(core::io_error(errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

// Closes the descriptor whatever happened before and keeps the first error. The flush is skipped
// after a failed write, and a close error counts only if nothing failed earlier.
Status finish(int fd, Status written) {
  if (written && ::fsync(fd) != 0) written = fail(core::io_error(errno));
  if (::close(fd) != 0 && written) written = fail(core::io_error(errno));
  return written;
}

}  // namespace

Status FileOps::write_flushed(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail(core::io_error(errno));
  return finish(fd, write_all(fd, bytes.data(), bytes.size()));
}

Status FileOps::write_new(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return fail(core::io_error(errno));
  struct stat st {};
  Status written;
  // The check is made on the open descriptor, not on the path, so it describes the very file about
  // to be written. EEXIST gives a mismatch the same outcome as a name already taken.
  if (::fstat(fd, &st) != 0) written = fail(core::io_error(errno));
  else if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) written = fail(core::io_error(EEXIST));
  if (written) written = write_all(fd, bytes.data(), bytes.size());
  written = finish(fd, written);
  // Reached only once O_EXCL has created the file; a failed open returned earlier, so a file that
  // was already there is not unlinked.
  if (!written) ::unlink(path.c_str());
  return written;
}

Status FileOps::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return fail(core::io_error(errno));
  return {};
}

Status FileOps::remove(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(core::io_error(errno));
  return {};
}

Status FileOps::link(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::link(from.c_str(), to.c_str()) != 0) return fail(core::io_error(errno));
  return {};
}

Status FileOps::copy_flushed(const std::filesystem::path& from, const std::filesystem::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail(core::io_error(errno));
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) {
    // Taken before close, which may overwrite errno.
    AppError error = core::io_error(errno);
    ::close(in);
    return fail(error);
  }
  std::vector<std::uint8_t> buffer(1 << 16);
  Status copied;
  // Copies up to 65536 bytes a round until read returns 0: a 150000-byte file takes 65536, 65536,
  // then 18928.
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      copied = fail(core::io_error(errno));
      break;
    }
    if (n == 0) break;
    if (copied = write_all(out, buffer.data(), static_cast<std::size_t>(n)); !copied) break;
  }
  ::close(in);
  return finish(out, copied);
}

Status FileOps::flush_folder(const std::filesystem::path& folder) { return core::sync_folder(folder.string()); }

FileOps& system_file_ops() {
  // FileOps has no data members, so one shared instance serves every caller.
  static FileOps ops;
  return ops;
}

namespace {

// Only a regular file of this user's is taken for a stale partial file; another user's, a link or
// a pipe is left where it is.
bool is_own_regular_file(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

AppError write_failed(const std::filesystem::path& partial, const AppError& cause) {
  const std::string folder = util::to_valid_utf8(partial.parent_path().string());
  // The cause is recognised by its system text. An exhausted quota is reported like a full disk.
  if (cause.detail() == std::strerror(ENOSPC) || cause.detail() == std::strerror(EDQUOT))
    return error_message("There's no space left in " + folder + " for the backup.");
  return error_message("Couldn't write the backup in " + folder + ": " + cause.text());
}

}  // namespace

Status write_file_atomic(FileOps& ops, const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
  std::filesystem::path partial = target;
  partial.replace_filename(target.filename().string() + ".partial");
  // The result can be ignored: if the file is still there, write_new fails with EEXIST and the
  // message below names it.
  if (is_own_regular_file(partial)) (void)ops.remove(partial);  // what a crash left
  if (auto ok = ops.write_new(partial, bytes); !ok) {
    if (ok.error().detail() == std::strerror(EEXIST))
      return fail_message("Couldn't write the backup: " + util::to_valid_utf8(partial.string()) +
                          " is in the way. Remove it and try again.");
    return fail(write_failed(partial, ok.error()));
  }
  if (auto ok = ops.rename(partial, target); !ok) {
    (void)ops.remove(partial);
    return ok;
  }
  // The new name is durable once the folder is flushed; a failure here leaves a complete file.
  (void)ops.flush_folder(target.parent_path());
  return {};
}

}  // namespace vesk::backup
