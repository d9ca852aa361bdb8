/*
 * Opens regular files, resolves paths and flushes folders, turning errno values into Io errors
 * through io_error. resolve_write_path checks the form of a path and then lets resolve_absolute
 * find its real location, with canonical_path resolving the part that exists. Nothing here creates
 * a file or folder.
 */
#include "core/file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "util/fd.hpp"
#include "util/path.hpp"
#include "util/unicode.hpp"

namespace vesk::core {

namespace {

constexpr char kNulRefused[] = "A path can't hold the character U+0000.";

// Climbs until a part exists, then adds the missing names back. With /a/b a link to /c and nothing
// below it, /a/b/new/x.txt fails twice, /a/b resolves to /c, and the result is /c/new/x.txt. A
// name that lstat finds but stat doesn't is a link without a reachable target, so it can't count
// as missing.
Result<std::string> resolve_absolute(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0) return canonical_path(path);
  if (::lstat(path.c_str(), &st) == 0) return fail_message("The path is a broken symbolic link.");
  const std::string_view trimmed = util::strip_trailing_slashes(path);
  auto parent = util::parent_of(trimmed);
  if (!parent) return fail_message("Invalid file path.");
  const std::string_view name = util::file_name_of(trimmed);
  auto resolved = resolve_absolute(*parent);
  if (!resolved) return fail(resolved.error());
  if (name.empty()) return fail_message("Invalid file name.");
  return util::join_path(*resolved, name);
}

}  // namespace

Result<int> open_regular(const std::string& path) {
  struct stat st{};
  return open_regular(path, st);
}

Result<int> open_regular(const std::string& path, struct stat& status) {
  if (util::holds_nul(path)) return fail_message(kNulRefused);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fail(io_error(errno));
  // The check reads the open descriptor, so it describes the very file opened even if the path
  // changes meanwhile. A folder also opens with O_RDONLY and is turned away here.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return fail(error_message(util::to_valid_utf8(path) + " isn't a file."));
  }
  // No read-ahead advice: the readers ask for 256 KiB a read, past the kernel's own window, and the
  // advice costs a system call per file, which is a good part of a cold list's kernel time.
  return fd;
}

Result<std::string> canonical_path(const std::string& path) {
  if (util::holds_nul(path)) return fail_message(kNulRefused);
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return fail(io_error(errno));
  std::string out(resolved);
  std::free(resolved);
  return out;
}

Result<std::string> resolve_write_path(const std::string& path) {
  if (util::holds_nul(path)) return fail_message(kNulRefused);
  if (path.empty() || path.front() != '/' || util::has_traversal(path))
    return fail_message("Use an absolute path without traversal components.");
  return resolve_absolute(path);
}

Status sync_folder(const std::string& folder) {
  if (util::holds_nul(folder)) return fail_message(kNulRefused);
  // An empty name means the current folder.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(io_error(errno));
  util::Fd dir(fd);
  if (::fsync(dir.get()) != 0) return fail(io_error(errno));
  return {};
}

AppError io_error(int error_number) { return AppError::io(std::strerror(error_number)); }

}  // namespace vesk::core
