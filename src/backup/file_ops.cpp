#include "backup/file_ops.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/file_system.hpp"

namespace vesk::backup {
namespace {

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
    AppError error = core::io_error(errno);
    ::close(in);
    return fail(error);
  }
  std::vector<std::uint8_t> buffer(1 << 16);
  Status copied;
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
  static FileOps ops;
  return ops;
}

Status write_file_atomic(FileOps& ops, const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
  std::filesystem::path partial = target;
  partial.replace_filename(target.filename().string() + ".partial");
  (void)ops.remove(partial);  // a stale file or a planted link is never written through
  if (auto ok = ops.write_flushed(partial, bytes); !ok) return ok;
  if (auto ok = ops.rename(partial, target); !ok) {
    (void)ops.remove(partial);
    return ok;
  }
  // The new name is durable once the folder is flushed; a failure here leaves a complete file.
  (void)ops.flush_folder(target.parent_path());
  return {};
}

}  // namespace vesk::backup
