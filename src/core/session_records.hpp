#pragma once
// The session records that leave this subsystem, and their JSON wire forms.

#include <cstdint>
#include <map>

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vesk::core {

struct SessionSummary {
  std::string provider;  // "claude" or "codex"
  bool archived = false;
  std::optional<std::string> parent_id;
  std::string id;
  std::string file;
  std::string project_dir;
  std::optional<std::string> cwd;
  std::string title;
  std::optional<std::string> first_prompt;
  std::optional<std::string> last_prompt;
  std::optional<std::string> summary;
  std::optional<std::int64_t> started_at;
  std::int64_t updated_at = 0;
  std::uint32_t prompt_count = 0;
  std::optional<std::string> git_branch;
  std::uint64_t size = 0;

  bool operator==(const SessionSummary&) const = default;
};

struct TranscriptEntry {
  std::string role;  // "user", "assistant", "tool" or "summary"
  std::string text;
  std::optional<std::string> tool;
  std::optional<std::int64_t> at;

  bool operator==(const TranscriptEntry&) const = default;
};

struct Transcript {
  std::vector<TranscriptEntry> entries;  // the last N, oldest first
  std::uint64_t total = 0;               // every entry produced, before the cut
};

struct ProjectSessions {
  std::string dir_name;
  std::optional<std::string> cwd;
  std::uint32_t session_count = 0;
  std::int64_t last_active = 0;
};

struct SessionOverview {
  std::optional<std::string> home;
  std::vector<ProjectSessions> projects;
  std::vector<std::string> warnings;
};

struct SessionStats {
  std::uint32_t session_count = 0;
  std::int64_t last_active = 0;
};

// Requested folder text exactly as sent -> its stats.
using StatsMap = std::map<std::string, SessionStats>;

// One session as a JSON object with its sixteen keys in order, absent values null; for callers
// that embed it in a larger reply (search hits).
nlohmann::ordered_json serialize_session_summary(const SessionSummary& s);

// Compact JSON texts of the replies. Invalid UTF-8 inside texts becomes U+FFFD.
std::string serialize_session_summary_text(const SessionSummary& s);
std::string sessions_to_ipc(const std::vector<SessionSummary>& list);
std::string session_overview_to_ipc(const SessionOverview& overview);  // no "warnings" key when empty
std::string session_stats_to_ipc(const StatsMap& stats);
std::string transcript_to_ipc(const Transcript& transcript);

}  // namespace vesk::core
