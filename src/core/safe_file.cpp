/*
 * Reads files under a size cap and writes them by filling a temporary file beside the target, then
 * putting it in place by rename or link. Other programs therefore see the old file or the whole
 * new one, never a half-written one. Both write functions start with write_temp_beside and own the
 * temporary file from then on. The folder is flushed after the change, so that the new name is on
 * disk as well as the bytes.
 */
#include "core/safe_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/file_system.hpp"
#include "util/fd.hpp"
#include "util/path.hpp"
#include "util/random.hpp"
#include "util/unicode.hpp"

namespace vesk::core {

namespace {

constexpr char kTooLarge[] = "This file is too large to edit in Vesk.";

AppError last_io_error() { return io_error(errno); }

using util::Fd;

// A fresh version-4 UUID in its hyphenated 8-4-4-4-12 form.
std::string temp_name() {
  const std::string hex = util::new_id();
  return ".vesk-" + hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
         "-" + hex.substr(20) + ".tmp";
}

// A flushed temporary file beside `target` holding `content`, with the target's mode bits when it
// exists. The caller removes it on any later failure.
Result<std::string> write_temp_beside(const std::string& target, std::string_view content) {
  auto folder = util::parent_of(target);
  if (!folder) return fail_message("Invalid file path.");
  const std::string temp = util::join_path(*folder, temp_name());
  // O_EXCL makes the open fail if the name exists, even as a link, so no other file is written
  // through. The umask narrows 0666.
  const int raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (raw < 0) return fail(last_io_error());
  Fd file(raw);
  const auto failed = [&](AppError e) -> Result<std::string> {
    ::unlink(temp.c_str());
    return fail(std::move(e));
  };
  struct stat st{};
  // A target that doesn't exist fails the stat, and the mode from the open stays. fchmod ignores
  // the umask, so an existing file's bits carry over exactly.
  if (::stat(target.c_str(), &st) == 0 && ::fchmod(file.get(), st.st_mode & 07777) != 0) return failed(last_io_error());
  std::size_t done = 0;
  // A write may take fewer bytes than asked, so the loop goes on from `done`. Empty content skips
  // it and leaves an empty file.
  while (done < content.size()) {
    const ssize_t n = ::write(file.get(), content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(last_io_error());
    }
    done += static_cast<std::size_t>(n);
  }
  // Flushed before any rename, so a crash can't leave the target's name on a file whose bytes
  // never reached the disk.
  if (::fsync(file.get()) != 0) return failed(last_io_error());
  if (!file.close()) return failed(last_io_error());
  return temp;
}

}  // namespace

Result<std::string> read_bytes_capped(const std::string& path, std::size_t cap, const std::string& too_large) {
  auto opened = open_regular(path);
  if (!opened) return fail(opened.error());
  Fd file(*opened);
  struct stat st{};
  if (::fstat(file.get(), &st) != 0) return fail(last_io_error());
  if (static_cast<std::uint64_t>(st.st_size) > cap) return fail_message(too_large);
  // One byte past the cap tells a file that grew since its size was read.
  std::string out(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t got = 0;
  // With a cap of 4096 and a file of 4096 bytes, the buffer has 4097: the first read can fill
  // 4096, and the next has one byte of room and gets 0 at the end. If the file grew, the buffer
  // doubles up to cap + 1, so each read has room and 4097 bytes are enough to refuse it.
  while (got <= cap) {
    if (got == out.size()) out.resize(std::min(cap + 1, out.size() * 2));
    const ssize_t n = ::read(file.get(), out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(last_io_error());
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > cap) return fail_message(too_large);
  out.resize(got);
  return out;
}

Result<std::string> read_file_capped(const std::string& path, std::size_t cap) {
  auto bytes = read_bytes_capped(path, cap, kTooLarge);
  if (!bytes) return fail(bytes.error());
  // write_file_checked reads the current target through here too, so a target that isn't valid
  // UTF-8 fails its save before any compare.
  if (!util::is_valid_utf8(*bytes)) return fail(AppError::io("stream did not contain valid UTF-8"));
  return bytes;
}

Status replace_file(const std::string& source, const std::string& target) {
  {
    const int raw = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (raw < 0) return fail(last_io_error());
    Fd file(raw);
    if (::fsync(file.get()) != 0) return fail(last_io_error());
  }
  // rename swaps the name in one step but works only within one file system, hence temporary files
  // in the target's own folder. It would replace a symbolic link itself, not the file behind it,
  // so callers pass a resolved target.
  if (::rename(source.c_str(), target.c_str()) != 0) return fail(last_io_error());
  if (auto folder = util::parent_of(target)) return sync_folder(*folder);
  return {};
}

Status write_file_checked(const std::string& target, std::string_view content,
                          const std::optional<std::string>& expected) {
  auto temp = write_temp_beside(target, content);
  if (!temp) return fail(temp.error());
  const auto failed = [&](AppError e) -> Status {
    ::unlink(temp->c_str());
    return fail(std::move(e));
  };
  if (expected) {
    // Read after the temporary file is written and flushed, so that slow work doesn't fall between
    // the compare and the rename.
    auto current = read_file_capped(target, kEditCap);
    if (!current) return failed(current.error());
    if (*current != *expected) return failed(error_message("This file changed in another editor. Reload it before saving."));
    auto moved = replace_file(*temp, target);
    if (!moved) return failed(moved.error());
    return {};
  }
  struct stat st{};
  // lstat doesn't follow links, so even a broken symbolic link counts as something already here.
  if (::lstat(target.c_str(), &st) == 0) return failed(error_message("A file already exists here. Reload it before saving."));
  // A link fails when anything appeared at the target meanwhile, so nothing is overwritten.
  if (::link(temp->c_str(), target.c_str()) != 0) return failed(last_io_error());
  // The link gave the same file a second name; removing the temporary one leaves the target in
  // place.
  if (::unlink(temp->c_str()) != 0) return fail(last_io_error());
  if (auto folder = util::parent_of(target)) return sync_folder(*folder);
  return {};
}

Status write_file_replacing(const std::string& target, std::string_view content) {
  auto temp = write_temp_beside(target, content);
  if (!temp) return fail(temp.error());
  auto moved = replace_file(*temp, target);
  if (!moved) {
    ::unlink(temp->c_str());
    return fail(moved.error());
  }
  return {};
}

}  // namespace vesk::core
