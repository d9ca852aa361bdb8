#pragma once
// Claude project folders: which of them hold a working folder's sessions, their counts, and the
// listings behind the Claude session commands. Callers hold the Claude mutex.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agents/claude_scanner.hpp"
#include "agents/session_caches.hpp"
#include "core/session_records.hpp"

namespace vesk::agents {

// The project folders holding the sessions of `cwd`: those whose name is its encoded form (ASCII
// case ignored), else those whose recorded working folder is the same folder.
std::vector<std::string> claude_project_dirs(ProjectCwdCache& cache, std::string_view cwd);

// The working folder recorded in a project folder's newest sessions, cached by the folder's
// modified time.
std::optional<std::string> project_cwd(ProjectCwdCache& cache, const std::string& folder);

// Session files of at least 200 bytes in a folder and their newest modified time, from metadata.
struct DirStats {
  std::uint32_t count = 0;
  std::int64_t newest = 0;
};
DirStats claude_dir_stats(const std::string& folder);

// Called with each folder before it is listed.
using FolderFn = std::function<void(const std::string&)>;

// Every session file of every project folder under `projects`, with its metadata, in listing order.
// Many folders are listed on several threads; `beside`, when given, runs on one of them (or on the
// caller's, when `projects` cannot be listed).
std::vector<FoundFile> claude_session_files(const std::string& projects, const FolderFn& before_listing = {},
                                            const std::function<void()>& beside = {});

// The same files found by name alone, their metadata left to their reading (see `FoundFile`): for a
// list of every session, which reads or looks up every file anyway and so needs no look-up first.
std::vector<FoundFile> claude_session_names(const std::string& projects, const FolderFn& before_listing = {},
                                            const std::function<void()>& beside = {});

// `claude_session_files` (or, `by_name`, `claude_session_names`) in steps, so that the threads that
// list the project folders can go on to other work: made, it lists `projects`; `work()` lists
// project folders until none is left (on any number of threads); `take()` waits until every folder
// is listed and gives the files found, in listing order.
class ClaudeListing {
 public:
  ClaudeListing(const std::string& projects, bool by_name);
  ClaudeListing(const ClaudeListing&) = delete;
  ClaudeListing& operator=(const ClaudeListing&) = delete;
  std::size_t folders() const { return folders_.size(); }
  void work();
  std::vector<FoundFile> take();

 private:
  bool by_name_;
  std::vector<DirEntry> folders_;
  std::vector<std::vector<FoundFile>> found_;  // one slot a folder
  std::atomic<std::size_t> next_{0}, listed_{0};
};

// `newest_claude_sessions` in steps, so that its first reading can share a pool with other reading:
// made over the files, it sorts them newest first and takes the cached results of the first batch;
// the caller reads that batch's misses through `first()`; `finish` reads any later batches itself
// and gives every result in order, nothing for a skipped file. Files found by name alone, whose
// times are not known before they are read, are all in the first batch.
class NewestClaude {
 public:
  NewestClaude(SessionCache& cache, std::vector<FoundFile> files, std::size_t limit);
  NewestClaude(const NewestClaude&) = delete;
  NewestClaude& operator=(const NewestClaude&) = delete;
  ClaudeScan& first() { return *first_; }
  std::vector<std::optional<core::SessionSummary>> finish();
  // After `finish`: the files of the first batch, each with the metadata its reading found.
  std::vector<FoundFile> take_first_batch() { return std::move(batch_); }

 private:
  SessionCache* cache_;
  std::vector<FoundFile> all_;
  std::vector<FoundFile> batch_;
  std::unique_ptr<ClaudeScan> first_;
  std::size_t limit_;
};

// The newest `limit` sessions among `files`, read newest first; reading stops at the limit.
std::vector<core::SessionSummary> newest_claude_sessions(SessionCache& cache, std::vector<FoundFile> files, std::size_t limit);

// The newest `limit` sessions of all project folders; files are read newest first and reading
// stops at the limit.
std::vector<core::SessionSummary> list_recent_claude_sessions(SessionCache& cache, std::size_t limit);

// The command bodies.
std::vector<core::SessionSummary> claude_sessions_of(ClaudeState& state, std::string_view cwd);
core::StatsMap claude_stats_of(ClaudeState& state, const std::vector<std::string>& cwds);
// `home` is read by the caller before locking.
core::SessionOverview claude_overview_of(ClaudeState& state, std::optional<std::string> home);

}  // namespace vesk::agents
