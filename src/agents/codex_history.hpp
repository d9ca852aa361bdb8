#pragma once
// The Codex history: its home, its program and the checks of its session files. The walk of its
// session folders is in codex_scan.hpp; the merged list of both agents' sessions in agent_listing.hpp.

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "agents/session_caches.hpp"
#include "core/error.hpp"
#include "core/session_records.hpp"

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

}  // namespace vesk::agents
