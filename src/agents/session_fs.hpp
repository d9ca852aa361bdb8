#pragma once
// The session readers' one door to the file system: metadata, folder listings and opening files.
// Every call is counted, so tests can prove that a warm listing opens no transcript.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agents/session_caches.hpp"
#include "core/error.hpp"
#include "util/fd.hpp"
#include "util/line_reader.hpp"

namespace vesk::agents {

struct FileMeta {
  bool is_dir = false;
  bool is_file = false;  // a regular file
  std::int64_t mtime_ms = 0;  // last-write time, whole ms; 0 before 1970
  std::uint64_t size = 0;
};

// The cache fingerprint of a file: modified ms and size, from metadata alone.
struct Fingerprint {
  std::int64_t mtime_ms = 0;
  std::uint64_t size = 0;
  bool operator==(const Fingerprint&) const = default;
};
inline Fingerprint file_fingerprint(const FileMeta& meta) { return {meta.mtime_ms, meta.size}; }

// A listing's record of a file, and back.
inline SourceFile source_file(std::string path, const FileMeta& m) {
  return SourceFile{std::move(path), m.is_dir, m.is_file, false, m.mtime_ms, m.size};
}
inline FileMeta file_meta(const SourceFile& f) { return FileMeta{f.is_dir, f.is_file, f.mtime_ms, f.size}; }

struct DirEntry {
  std::string name;
  std::string path;  // folder + "/" + name
  unsigned char type = 0;  // the listing's d_type hint (DT_UNKNOWN when absent)
};

struct FsCounters {
  std::atomic<std::uint64_t> opens{0};
  std::atomic<std::uint64_t> lists{0};
  std::atomic<std::uint64_t> stats{0};
};

// Process-wide counters of the calls below.
FsCounters& fs_counters();

// Metadata with links followed; nothing when it cannot be read.
std::optional<FileMeta> stat_path(const std::string& path);

// The entries of a folder in the file system's order ("." and ".." left out); nothing when the
// folder cannot be listed.
std::optional<std::vector<DirEntry>> list_dir(const std::string& path);

// A folder listed as `list_dir` lists it and held open, so that an entry's metadata is looked up
// inside it instead of through its whole path.
class ListedFolder {
 public:
  // Nothing when the folder cannot be listed.
  static std::optional<ListedFolder> open(const std::string& path);
  ListedFolder(ListedFolder&& other) noexcept;
  ListedFolder& operator=(ListedFolder&&) = delete;
  ~ListedFolder();

  // The metadata of the entry `name`, links followed, as `stat_path` of its path gives it.
  std::optional<FileMeta> stat(const std::string& name) const;

  std::vector<DirEntry> entries;

 private:
  explicit ListedFolder(void* dir) : dir_(dir) {}
  void* dir_;  // the DIR
};

// The entries of a folder whose path `wanted` accepts, each with its metadata (links followed) as
// `stat_path` gives it, in the file system's order. Each is looked up in the open folder, not
// through its whole path; an entry that cannot be read is left out. Nothing when the folder cannot
// be listed.
std::optional<std::vector<std::pair<std::string, FileMeta>>> list_files_with_meta(const std::string& path,
                                                                                bool (*wanted)(std::string_view));

// The entries of `list_dir` that are folders (links followed).
std::vector<DirEntry> list_subfolders(const std::string& path);

// Opens a regular file for reading through a buffer of `buffer_size` bytes. Fails with the Io kind
// holding the system's text; anything but a regular file (a pipe would block for ever) fails with
// "{path} isn't a file.". With `reuse`, the reader borrows its buffer from it.
[[nodiscard]] Result<std::unique_ptr<util::LineReader>> open_lines(const std::string& path, std::size_t buffer_size,
                                                                    util::ReadBuffer* reuse = nullptr);

// A watch over folders (inotify): it fires on any change of a folder watched or of an entry in it
// (written, touched, made, removed, renamed), and on anything it cannot tell. None when the system
// gives no watch.
std::unique_ptr<util::Fd> open_folder_watch();
// Adds `folder`, or where it does not exist its nearest existing ancestor (whose change shows the
// folder appearing); false when nothing could be added.
bool watch_folder(util::Fd& watch, const std::string& folder);
// Whether the watch fired since it was made; drains what it has.
bool folder_watch_fired(util::Fd& watch);

// `core::open_regular`, counted.
[[nodiscard]] Result<int> open_counted(const std::string& path);

// A regular file open for reading (the descriptor is the caller's to close), with its metadata as
// read on the descriptor.
struct OpenedFile {
  int fd = -1;
  FileMeta meta;
};
// As `open_counted`, also giving the metadata.
[[nodiscard]] Result<OpenedFile> open_counted_with_meta(const std::string& path);

}  // namespace vesk::agents
