/*
 * Reads folder listings, file metadata and regular files for the session readers, and watches
 * folders for changes through inotify. Metadata lookups, listings and opens raise a shared counter
 * before the system is asked, so failed tries count too; the inotify calls are not counted.
 * Metadata read by path, inside an open folder or on a descriptor goes through one conversion, so
 * the results can be compared with each other. A watch is made first, then given its folders, then
 * asked whether it fired, and asking empties it.
 */
#include "agents/session_fs.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "agents/session_text.hpp"
#include "core/file_system.hpp"
#include "util/unicode.hpp"

namespace vesk::agents {

FsCounters& fs_counters() {
  // Made on first use, which the language keeps to one thread. The counters are atomic and raised
  // with relaxed order: they only count and put no other memory in order.
  static FsCounters counters;
  return counters;
}

static FileMeta meta_of(const struct stat& st) {
  FileMeta m;
  m.is_dir = S_ISDIR(st.st_mode);
  m.is_file = S_ISREG(st.st_mode);
  m.mtime_ms = unix_time_to_ms(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  m.size = static_cast<std::uint64_t>(st.st_size);
  return m;
}

std::optional<FileMeta> stat_path(const std::string& path) {
  fs_counters().stats.fetch_add(1, std::memory_order_relaxed);
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return meta_of(st);
}

std::optional<std::vector<DirEntry>> list_dir(const std::string& path) {
  auto folder = ListedFolder::open(path);
  if (!folder) return std::nullopt;
  // Only the entries leave; the folder is closed as the local goes out of scope.
  return std::move(folder->entries);
}

std::optional<ListedFolder> ListedFolder::open(const std::string& path) {
  fs_counters().lists.fetch_add(1, std::memory_order_relaxed);
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return std::nullopt;
  // Owns the stream from here on, so it is closed even if adding an entry throws.
  ListedFolder out(dir);
  // "/a" becomes "/a/", while "/" stays as it is, so no path gets a double slash.
  const std::string prefix = (!path.empty() && path.back() == '/') ? path : path + "/";
  while (const dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    // The name is copied at once, since the next readdir may overwrite the entry.
    out.entries.push_back(DirEntry{e->d_name, prefix + e->d_name, e->d_type});
  }
  return out;
}

// The source gives up the stream, or both destructors would close it. Returning the local from
// open depends on this move.
ListedFolder::ListedFolder(ListedFolder&& other) noexcept : entries(std::move(other.entries)), dir_(other.dir_) {
  other.dir_ = nullptr;
}

ListedFolder::~ListedFolder() {
  if (dir_ != nullptr) ::closedir(static_cast<DIR*>(dir_));
}

std::optional<FileMeta> ListedFolder::stat(const std::string& name) const {
  fs_counters().stats.fetch_add(1, std::memory_order_relaxed);
  struct stat st{};
  // Flag 0 follows links, as ::stat does. The stream must still be held, so this must not be
  // called on a moved-from folder.
  if (::fstatat(::dirfd(static_cast<DIR*>(dir_)), name.c_str(), &st, 0) != 0) return std::nullopt;
  return meta_of(st);
}

std::optional<std::vector<std::pair<std::string, FileMeta>>> list_files_with_meta(const std::string& path,
                                                                                bool (*wanted)(std::string_view)) {
  fs_counters().lists.fetch_add(1, std::memory_order_relaxed);
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::pair<std::string, FileMeta>> out;
  const std::string prefix = (!path.empty() && path.back() == '/') ? path : path + "/";
  while (const dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    std::string full = prefix + e->d_name;
    // Tested before the lookup, so an entry that is not wanted costs no metadata call.
    if (!wanted(full)) continue;
    fs_counters().stats.fetch_add(1, std::memory_order_relaxed);
    struct stat st{};
    // An entry removed since it was read, or a link that leads nowhere, ends up here.
    if (::fstatat(::dirfd(dir), e->d_name, &st, 0) != 0) continue;
    out.emplace_back(std::move(full), meta_of(st));
  }
  ::closedir(dir);
  return out;
}

std::vector<DirEntry> list_subfolders(const std::string& path) {
  std::vector<DirEntry> out;
  auto entries = list_dir(path);
  // A folder that cannot be listed looks the same to the caller as one without subfolders.
  if (!entries) return out;
  for (auto& e : *entries) {
    // The listing's type saves a stat for plain folders and files; links are followed.
    if (e.type == DT_DIR) {
      out.push_back(std::move(e));
      continue;
    }
    // Some file systems report no type, so an unknown one is looked up like a link; other types
    // cannot be folders.
    if (e.type != DT_LNK && e.type != DT_UNKNOWN) continue;
    auto meta = stat_path(e.path);
    if (meta && meta->is_dir) out.push_back(std::move(e));
  }
  return out;
}

std::unique_ptr<util::Fd> open_folder_watch() {
  // Non-blocking, because folder_watch_fired reads until nothing is left and would otherwise hang
  // there.
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<util::Fd>(fd);
}

bool watch_folder(util::Fd& watch, const std::string& folder) {
  constexpr std::uint32_t kMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_DELETE_SELF |
                                  IN_MOVE_SELF | IN_MOVED_FROM | IN_MOVED_TO;
  std::string path = folder;
  for (;;) {
    if (::inotify_add_watch(watch.get(), path.c_str(), kMask) >= 0) return true;
    // Only a missing path is worth trying one level up. Other errors, such as the system's limit
    // on watches, end the attempt.
    if (errno != ENOENT && errno != ENOTDIR) return false;
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos || path == "/") return false;
    // With /h/.codex/sessions and /h/.codex both missing, the tries go on to /h, where making
    // .codex fires the watch. A slash at 0 needs its own case, as the cut would leave an empty
    // path.
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
}

bool folder_watch_fired(util::Fd& watch) {
  bool fired = false;
  // Has to hold at least one whole event with its name, or the read fails. The events are not
  // looked into: having any is enough.
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(watch.get(), buffer, sizeof buffer);
    if (n > 0) {
      fired = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Empty now; any other answer is something it cannot tell.
    return fired || !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
  }
}

Result<int> open_counted(const std::string& path) {
  fs_counters().opens.fetch_add(1, std::memory_order_relaxed);
  return core::open_regular(path);
}

Result<OpenedFile> open_counted_with_meta(const std::string& path) {
  fs_counters().opens.fetch_add(1, std::memory_order_relaxed);
  struct stat st{};
  auto fd = core::open_regular(path, st);
  // Returned before there is any descriptor to hand on.
  if (!fd) return fail(fd.error());
  return OpenedFile{*fd, meta_of(st)};
}

Result<std::unique_ptr<util::LineReader>> open_lines(const std::string& path, std::size_t buffer_size,
                                                     util::ReadBuffer* reuse) {
  auto file = open_counted_with_meta(path);
  if (!file) return fail(file.error());
  return std::make_unique<util::LineReader>(file->fd, buffer_size, reuse, file->meta.size);
}

}  // namespace vesk::agents
