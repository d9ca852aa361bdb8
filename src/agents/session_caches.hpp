#pragma once
// The agent-session caches: what the sessions' part (agents/session_state.hpp) holds, each behind
// its own mutex there (Claude before Codex), and what the listings and scans read and fill.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/session_records.hpp"
#include "util/fd.hpp"
#include "util/parked_threads.hpp"

namespace vesk::agents {

// One session file as last read: its fingerprint and what it gave (nothing = "skipped").
struct CachedSession {
  std::int64_t mtime_ms = 0;
  std::uint64_t size = 0;
  std::optional<core::SessionSummary> summary;
};

// Path -> last reading; an entry is reused only while modified time and size are unchanged.
using SessionCache = std::unordered_map<std::string, CachedSession>;

// A Claude project folder's own modified time and the working folder found in its newest sessions.
struct ProjectCwd {
  std::int64_t folder_mtime_ms = 0;
  std::optional<std::string> cwd;
};
using ProjectCwdCache = std::unordered_map<std::string, ProjectCwd>;

// One file a listing found, with the metadata it had then.
struct SourceFile {
  std::string path;
  bool is_dir = false;
  bool is_file = false;
  bool archived = false;  // a Codex session in the archive folder
  std::int64_t mtime_ms = 0;
  std::uint64_t size = 0;
  bool operator==(const SourceFile&) const = default;
};

// Everything the list of every session is made from, found from folder listings and metadata
// alone: while it is the same, so is the list.
struct SessionSources {
  std::optional<std::string> claude_projects;
  std::vector<SourceFile> claude;  // every session file of every project folder, in listing order
  std::optional<std::string> codex_home;
  std::optional<SourceFile> codex_titles;
  std::vector<SourceFile> codex;  // by canonical path, in walk order
  std::vector<std::string> codex_walk_warnings;
  bool operator==(const SessionSources&) const = default;
};

// The last list of every session of both agents with what it was made from. The list is handed out
// whole and never changed once made; a listing that finds other sources makes a new one.
struct MergedSessions {
  SessionSources sources;
  std::shared_ptr<const std::vector<core::SessionSummary>> list;  // none before the first
  std::vector<std::string> codex_warnings;
  // Every folder the sources were found in, watched from before it was listed; none when one could
  // not be. While it has not fired the sources are the same, and the folders are not listed again
  // for a while.
  std::unique_ptr<util::Fd> watch;
  std::chrono::steady_clock::time_point found_at;
};

struct ClaudeState {
  ClaudeState() = default;
  // A state assigned anew takes the other's caches and keeps its own threads.
  ClaudeState& operator=(ClaudeState&& other) noexcept {
    sessions = std::move(other.sessions);
    project_cwds = std::move(other.project_cwds);
    merged = std::move(other.merged);
    return *this;
  }

  SessionCache sessions;  // keyed by the path under which the file was found; never evicted
  ProjectCwdCache project_cwds;
  MergedSessions merged;  // read and replaced with the Codex mutex held too
  // The threads a list of both agents' sessions reads on besides its caller's, one for each other
  // core, started by the first list that needs them; lent only with the Claude mutex held.
  util::ParkedThreads readers{std::thread::hardware_concurrency() > 1 ? std::thread::hardware_concurrency() - 1 : 0};
};

struct CodexHistory {
  std::vector<std::string> warnings;  // of the last scan that found a Codex home
  SessionCache sessions;              // keyed by canonical path; pruned to the files of the last scan
};

}  // namespace vesk::agents
