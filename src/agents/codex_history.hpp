#pragma once
// The Codex history (its home, the titles index, the walk of its session folders) and the one
// merged list of both agents' sessions.

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/error.hpp"
#include "core/session_records.hpp"
#include "core/session_state.hpp"

namespace vesk::agents {

// CODEX_HOME when set and not empty (unchanged), else "<profile>/.codex", else nothing.
std::optional<std::string> codex_home_from(const char* codex_home_env, const std::optional<std::string>& profile);
std::optional<std::string> codex_home();

// The Codex program: "codex" on PATH, else "<profile>/.local/bin/codex" when it is a file.
std::optional<std::string> find_codex_cli();

// The canonical path of a Codex session file under "sessions" or "archived_sessions". Fails with
// the system's text when the path cannot be resolved, "That isn't a Codex session file." or
// "That file is outside Codex history.".
[[nodiscard]] Result<std::string> check_codex_session_path(const std::string& home, const std::string& path);

// Adds `path`; true when it was there already.
bool insert_seen_path(std::unordered_set<std::string>& seen, const std::string& path);

// Every session of both agents, newest `updatedAt` first (ties by file ascending), at most
// `limit`. Refreshes both caches and replaces the Codex warnings; never fails. The caller holds the
// Claude mutex, then the Codex mutex.
std::vector<core::SessionSummary> list_agent_sessions(core::ClaudeState& claude, core::CodexHistory& codex, std::size_t limit);

// Every session of both agents, as `list_agent_sessions` with no limit gives them, shared. The
// last list is handed out again while a watch over every folder it was found in has not fired
// (nothing listed or stat'ed), and after that while the folders list the same files with the same
// metadata and the Codex titles file is the same (nothing read or copied); the folders are listed
// again at least once a second. The caller holds the Claude mutex, then the Codex mutex.
std::shared_ptr<const std::vector<core::SessionSummary>> all_agent_sessions(core::ClaudeState& claude, core::CodexHistory& codex);

}  // namespace vesk::agents
