/*
 * Combines session summaries into lists and counts per folder, rows per project and overview
 * warnings, and opens transcripts. Folders are compared by a normalized key rather than by their
 * recorded spelling, so different spellings with the same key count as one folder. The grouping
 * functions work purely on the list they are given; the warnings and the transcript reader also
 * look at the disk.
 */
#include "agents/agent_sessions.hpp"

#include <algorithm>

#include "agents/claude_home.hpp"
#include "agents/claude_transcript.hpp"
#include "agents/codex_history.hpp"
#include "agents/codex_parser.hpp"
#include "agents/project_folder.hpp"
#include "agents/session_fs.hpp"
#include "agents/session_text.hpp"

namespace vesk::agents {

// A session without a recorded folder belongs to none and is left out.
std::vector<core::SessionSummary> sessions_in_folder(const std::vector<core::SessionSummary>& list, std::string_view cwd) {
  const ProjectFolder folder(cwd);
  std::vector<core::SessionSummary> out;
  for (const auto& s : list) {
    if (s.cwd && folder.holds(*s.cwd)) out.push_back(s);
  }
  return out;
}

core::StatsMap agent_stats_of(const std::vector<core::SessionSummary>& list, const std::vector<std::string>& cwds) {
  // Each listed folder's key once, not once per requested folder.
  std::vector<std::optional<std::string>> keys;
  keys.reserve(list.size());
  // Kept at the same index as its session, with an empty slot where no folder was recorded, so
  // that keys[i] and list[i] always belong together.
  for (const auto& s : list) keys.push_back(s.cwd ? std::optional(normalize_project_path(*s.cwd)) : std::nullopt);
  core::StatsMap out;
  for (const auto& cwd : cwds) {
    const ProjectFolder folder(cwd);
    core::SessionStats st;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (keys[i] && folder.holds_key(*keys[i])) {
        ++st.session_count;
        st.last_active = std::max(st.last_active, list[i].updated_at);
      }
    }
    // A requested folder without sessions still gets an entry, with a count of zero. A folder
    // requested twice gives the same entry again.
    out[cwd] = st;
  }
  return out;
}

// The first session of a group supplies the row's folder and directory name; later ones only raise
// the count and the newest time. Two sessions with one key and times 5 and 9 give a row with count
// 2 and time 9.
std::vector<core::ProjectSessions> group_projects(const std::vector<core::SessionSummary>& list) {
  std::vector<core::ProjectSessions> rows;
  std::vector<std::optional<std::string>> row_keys;
  for (const auto& s : list) {
    const std::optional<std::string> key = s.cwd ? std::optional(normalize_project_path(*s.cwd)) : std::nullopt;
    std::size_t i = 0;
    for (; i < rows.size(); ++i) {
      // Rows with a key and rows without one never merge, even if their directory names are equal.
      if (key ? (row_keys[i] && *row_keys[i] == *key) : (!row_keys[i] && rows[i].dir_name == s.project_dir)) break;
    }
    if (i == rows.size()) {
      rows.push_back(core::ProjectSessions{s.project_dir, s.cwd, 1, s.updated_at});
      row_keys.push_back(key);
      continue;
    }
    ++rows[i].session_count;
    rows[i].last_active = std::max(rows[i].last_active, s.updated_at);
  }
  // Stable, so rows with equal times keep the order in which the list first named them.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const core::ProjectSessions& a, const core::ProjectSessions& b) { return a.last_active > b.last_active; });
  return rows;
}

std::vector<std::string> overview_warnings(std::vector<std::string> codex_warnings, bool codex_cli_found) {
  // Warns only if the folder exists but cannot be listed; a missing one just means there is no
  // history.
  if (const auto projects = claude_projects_dir(); projects && stat_path(*projects) && !list_dir(*projects))
    codex_warnings.emplace_back("Claude history could not be read.");
  if (!codex_cli_found)
    codex_warnings.emplace_back("Codex CLI was not found. Set its command in Launch settings to resume sessions.");
  return codex_warnings;
}

Result<core::Transcript> read_agent_transcript(const std::string& file, std::size_t limit) {
  const auto home = codex_home();
  // Failing the Codex check is not an error at this point: the file goes to the Claude reader,
  // which reports its own failures.
  if (!home || !check_codex_session_path(*home, file)) return read_claude_transcript(file, limit);
  // The folder and the path are checked again right before reading. From here on a failure is
  // returned as it is and no longer falls back to the Claude reader.
  const auto again = codex_home();
  if (!again) return fail_message("Codex's folder wasn't found.");
  auto canonical = check_codex_session_path(*again, file);
  if (!canonical) return fail(canonical.error());
  // Reads the canonical path from the second check, not the one that was passed in.
  auto parsed = parse_codex_session(*canonical, false, limit);
  if (!parsed) return fail(parsed.error());
  return core::Transcript{std::move(parsed->entries), parsed->total};
}

}  // namespace vesk::agents
