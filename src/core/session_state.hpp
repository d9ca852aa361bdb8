#pragma once
// The agent-session caches held in AppState, each behind its own mutex there (Claude before Codex).

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/session_records.hpp"

namespace vesk::agents {

// One session file as last read: its fingerprint and what it gave (nothing = "skipped").
struct CachedSession {
  std::int64_t mtime_ms = 0;
  std::uint64_t size = 0;
  std::optional<SessionSummary> summary;
};

// Path -> last reading; an entry is reused only while modified time and size are unchanged.
using SessionCache = std::unordered_map<std::string, CachedSession>;

// A Claude project folder's own modified time and the working folder found in its newest sessions.
struct ProjectCwd {
  std::int64_t folder_mtime_ms = 0;
  std::optional<std::string> cwd;
};
using ProjectCwdCache = std::unordered_map<std::string, ProjectCwd>;

struct ClaudeState {
  SessionCache sessions;  // keyed by the path under which the file was found; never evicted
  ProjectCwdCache project_cwds;
};

struct CodexHistory {
  std::vector<std::string> warnings;  // of the last scan that found a Codex home
  SessionCache sessions;              // keyed by canonical path; pruned to the files of the last scan
};

}  // namespace vesk::agents
