/*
 * Reads files up to a size limit and writes them so that a reader of the target finds either the
 * old content or the new, not a half-written file. Writers first fill and flush a temporary file
 * in the target's folder, then give it the target's name by rename or link, then flush the folder
 * so the new name lasts through a crash. Paths from outside go through resolve_write_path first,
 * which settles symbolic links, so that a rename replaces the real file and not a link to it.
 */
#include "desktop/safe_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "agents/claude_home.hpp"
#include "agents/session_fs.hpp"
#include "store/item_row.hpp"
#include "util/fd.hpp"
#include "util/unicode.hpp"

namespace vesk::desktop {

namespace {

constexpr char kTooLarge[] = "This file is too large to edit in Vesk.";
constexpr char kTraversal[] = "Use an absolute path without traversal components.";

AppError last_io_error() { return agents::io_error(errno); }

using util::Fd;

// A rename or link changes the folder, not the file, so it needs a flush of its own.
Status sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(last_io_error());
  Fd dir(fd);
  if (::fsync(dir.get()) != 0) return fail(last_io_error());
  return {};
}

// A fresh version-4 UUID in its hyphenated 8-4-4-4-12 form.
std::string temp_name() {
  const std::string hex = store::new_id();
  return ".vesk-" + hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
         "-" + hex.substr(20) + ".tmp";
}

// A flushed temporary file beside `target` holding `content`, with the target's mode bits when it
// exists. The caller removes it on any later failure.
Result<std::string> write_temp_beside(const std::string& target, std::string_view content) {
  auto folder = parent_of(target);
  if (!folder) return fail_message("Invalid file path.");
  // The same folder means the same file system, without which neither rename nor link would work.
  const std::string temp = agents::join_path(*folder, temp_name());
  // O_EXCL makes the open fail if the name is already taken, so no existing file is written into.
  const int raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (raw < 0) return fail(last_io_error());
  Fd file(raw);
  // The error is built from errno before this runs, so the unlink can't change the reason
  // reported.
  const auto failed = [&](AppError e) -> Result<std::string> {
    ::unlink(temp.c_str());
    return fail(std::move(e));
  };
  struct stat st{};
  // The mode given to open is narrowed by the umask, so the target's bits are set afterwards. A
  // new target has none to copy and keeps what open gave.
  if (::stat(target.c_str(), &st) == 0 && ::fchmod(file.get(), st.st_mode & 07777) != 0) return failed(last_io_error());
  std::size_t done = 0;
  while (done < content.size()) {
    // write may take only part of the data, so the loop goes on from `done`; a signal before the
    // first byte just repeats the call.
    const ssize_t n = ::write(file.get(), content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(last_io_error());
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(file.get()) != 0) return failed(last_io_error());
  // Some file systems report a failed write only on close.
  if (!file.close()) return failed(last_io_error());
  return temp;
}

// Compares whole components: "/a/../b" is caught at its third part, "/a..b/c" passes.
bool has_traversal(std::string_view path) {
  std::size_t pos = 0;
  while (pos <= path.size()) {
    const auto next = path.find('/', pos);
    const auto part = path.substr(pos, next == std::string_view::npos ? std::string_view::npos : next - pos);
    if (part == "." || part == "..") return true;
    if (next == std::string_view::npos) break;
    pos = next + 1;
  }
  return false;
}

std::string_view strip_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// Resolves the part of the path that exists and appends the rest as written. With only /a present,
// /a/new/x.txt climbs to /a, takes its canonical form and adds "new" and "x.txt" on the way back.
// The climb ends at "/" at the latest.
Result<std::string> resolve_absolute(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0) return agents::canonical_path(path);
  // The name is there but following it failed. Treating it as a new file would put the link's own
  // name in the result.
  if (::lstat(path.c_str(), &st) == 0) return fail_message("The path is a broken symbolic link.");
  const std::string_view trimmed = strip_trailing_slashes(path);
  auto parent = parent_of(trimmed);
  if (!parent) return fail_message("Invalid file path.");
  const std::string_view name = agents::file_name_of(trimmed);
  auto resolved = resolve_absolute(*parent);
  if (!resolved) return fail(resolved.error());
  if (name.empty()) return fail_message("Invalid file name.");
  return agents::join_path(*resolved, name);
}

}  // namespace

Result<std::string> read_bytes_capped(const std::string& path, std::size_t cap, const std::string& too_large) {
  auto opened = agents::open_regular(path);
  if (!opened) return fail(opened.error());
  Fd file(*opened);
  struct stat st{};
  if (::fstat(file.get(), &st) != 0) return fail(last_io_error());
  if (static_cast<std::uint64_t>(st.st_size) > cap) return fail_message(too_large);
  // One byte past the cap tells a file that grew since its size was read.
  std::string out(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t got = 0;
  // With a cap of 10 and a size of 4 the buffer starts at 5 and grows to 10, then 11. It always
  // grows before a read when full, since a read of zero bytes would look like the end of the file.
  // An 11th byte means too large.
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
  // Bytes that are not UTF-8 are refused, not repaired, so a later save can't alter what the
  // editor never showed.
  if (!util::is_valid_utf8(*bytes)) return fail(AppError::io("stream did not contain valid UTF-8"));
  return bytes;
}

Result<std::string> resolve_write_path(const std::string& path) {
  // Missing components are appended as text later on, so "." and ".." have to be refused before
  // that.
  if (path.empty() || path.front() != '/' || has_traversal(path)) return fail_message(kTraversal);
  return resolve_absolute(path);
}

// Matches whole components: "/a/b" covers "/a/b" and "/a/b/c" but not "/a/bc". The text alone is
// compared, with no links followed.
bool path_starts_with(std::string_view path, std::string_view base) {
  base = strip_trailing_slashes(base);
  if (!path.starts_with(base)) return false;
  if (path.size() == base.size() || base == "/") return true;
  return path[base.size()] == '/';
}

// "/a/b/" and "/a//b" give "/a", "/a" gives "/"; "/" itself and a name without a slash have no
// parent.
std::optional<std::string> parent_of(std::string_view path) {
  path = strip_trailing_slashes(path);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos || path == "/") return std::nullopt;
  if (slash == 0) return std::string("/");
  return std::string(strip_trailing_slashes(path.substr(0, slash)));
}

// The source is flushed before the rename, so the target's name can't outlast a crash without its
// data. If the folder flush fails, an error is returned although the target already has the new
// content.
Status replace_file(const std::string& source, const std::string& target) {
  {
    const int raw = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (raw < 0) return fail(last_io_error());
    Fd file(raw);
    if (::fsync(file.get()) != 0) return fail(last_io_error());
  }
  if (::rename(source.c_str(), target.c_str()) != 0) return fail(last_io_error());
  if (auto folder = parent_of(target)) return sync_folder(*folder);
  return {};
}

// With `expected` set, the target must still hold exactly that text; an empty string stands for an
// empty file. Without it the target must not exist yet.
Status write_file_checked(const std::string& target, std::string_view content,
                          const std::optional<std::string>& expected) {
  auto temp = write_temp_beside(target, content);
  if (!temp) return fail(temp.error());
  const auto failed = [&](AppError e) -> Status {
    ::unlink(temp->c_str());
    return fail(std::move(e));
  };
  if (expected) {
    // Compared after the temporary file is complete, so the time spent writing it does not fall
    // between the check and the rename.
    auto current = read_file_capped(target, kEditCap);
    if (!current) return failed(current.error());
    if (*current != *expected) return failed(error_message("This file changed in another editor. Reload it before saving."));
    auto moved = replace_file(*temp, target);
    if (!moved) return failed(moved.error());
    return {};
  }
  struct stat st{};
  // lstat also sees a broken link, which counts as a file already here.
  if (::lstat(target.c_str(), &st) == 0) return failed(error_message("A file already exists here. Reload it before saving."));
  // A link fails when anything appeared at the target meanwhile, so nothing is overwritten.
  if (::link(temp->c_str(), target.c_str()) != 0) return failed(last_io_error());
  // Both names now point to the same file; dropping the temporary one leaves the target's.
  if (::unlink(temp->c_str()) != 0) return fail(last_io_error());
  if (auto folder = parent_of(target)) return sync_folder(*folder);
  return {};
}

// Overwrites whatever is there without comparing, so the last writer wins.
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

}  // namespace vesk::desktop
