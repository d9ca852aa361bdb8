#pragma once
// The combined views over both agents' sessions: per folder, per project row, and transcripts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "core/session_records.hpp"

namespace vesk::agents {

// The listed sessions whose recorded working folder is `cwd` (by folder key), in list order.
std::vector<core::SessionSummary> sessions_in_folder(const std::vector<core::SessionSummary>& list, std::string_view cwd);

// Count and newest time of the listed sessions recorded in each requested folder.
core::StatsMap agent_stats_of(const std::vector<core::SessionSummary>& list, const std::vector<std::string>& cwds);

// One row per project folder: sessions with a working folder group by folder key, the others by
// project folder name; rows newest first.
std::vector<core::ProjectSessions> group_projects(const std::vector<core::SessionSummary>& list);

// The overview's warnings after the Codex scan's own: an unreadable Claude projects folder, then a
// missing Codex program.
std::vector<std::string> overview_warnings(std::vector<std::string> codex_warnings, bool codex_cli_found);

// The transcript of either agent's session file: a Codex file inside the Codex history is read as
// Codex, any other file by the Claude reader (with its failures).
[[nodiscard]] Result<core::Transcript> read_agent_transcript(const std::string& file, std::size_t limit);

}  // namespace vesk::agents
