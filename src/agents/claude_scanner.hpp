#pragma once
// Turning one Claude Code transcript into a session summary, cheaply and cached by fingerprint.

#include <optional>
#include <string>
#include <vector>

#include "agents/session_fs.hpp"
#include "core/session_records.hpp"
#include "core/session_state.hpp"

namespace vesk::agents {

// Reads one transcript: nothing ("skipped") when it holds no user prompt or cannot be read. The
// fingerprint is the caller's metadata of the file. Pure apart from file reads; any thread.
std::optional<SessionSummary> read_claude_summary(const std::string& path, const FileMeta& meta);

// The cached summary of a file, re-read only when its modified time or size changed. A file whose
// metadata cannot be read gives nothing and is not cached. Caller holds the Claude mutex.
std::optional<SessionSummary> scan_claude_session(SessionCache& cache, const std::string& path);

// A file found by a listing, with its metadata.
struct FoundFile {
  std::string path;
  FileMeta meta;
};

// Brings the cache up to date for `files` (reading the changed ones on several threads when there
// are many) and returns their results in the same order. Caller holds the Claude mutex.
std::vector<std::optional<SessionSummary>> scan_claude_sessions(SessionCache& cache,
                                                               const std::vector<FoundFile>& files);

}  // namespace vesk::agents
