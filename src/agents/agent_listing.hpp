#pragma once
// The one merged list of both agents' sessions: the Claude projects and the Codex home listed and
// read on one set of threads, then merged newest first.

#include <cstddef>
#include <memory>
#include <vector>

#include "agents/session_caches.hpp"
#include "core/session_records.hpp"

namespace vesk::agents {

// Every session of both agents, newest `updatedAt` first (ties by file ascending), at most
// `limit`. Refreshes both caches and replaces the Codex warnings; never fails. The caller holds the
// Claude mutex, then the Codex mutex.
std::vector<core::SessionSummary> list_agent_sessions(ClaudeState& claude, CodexHistory& codex, std::size_t limit);

// Every session of both agents, as `list_agent_sessions` with no limit gives them, shared. The
// last list is handed out again while a watch over every folder it was found in has not fired
// (nothing listed or stat'ed), and after that while the folders list the same files with the same
// metadata and the Codex titles file is the same (nothing read or copied); the folders are listed
// again at least once a second. The caller holds the Claude mutex, then the Codex mutex.
std::shared_ptr<const std::vector<core::SessionSummary>> all_agent_sessions(ClaudeState& claude, CodexHistory& codex);

}  // namespace vesk::agents
