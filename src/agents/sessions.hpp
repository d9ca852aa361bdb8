#pragma once
// The owner of both agents' session caches and of the tray's resume list. Each operation takes the
// Claude mutex, then the Codex one, only for its own listing; what it answers is the caller's.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app.hpp"
#include "core/session_records.hpp"

namespace vesk::core {
struct AppState;
}

namespace vesk::agents {

struct SessionsState;

// The list of every session, shared and never changed once made.
using SessionList = std::shared_ptr<const std::vector<core::SessionSummary>>;

class Sessions {
 public:
  // Claude Code alone (the Claude mutex only).
  static std::vector<core::SessionSummary> claude_in_folder(core::AppState& state, std::string_view cwd);
  static core::StatsMap claude_stats(core::AppState& state, const std::vector<std::string>& cwds);
  static std::vector<core::SessionSummary> claude_recent(core::AppState& state, std::size_t limit);
  // `home` is read by the caller, before the lock.
  static core::SessionOverview claude_overview(core::AppState& state, std::optional<std::string> home);

  // Every session of both agents, newest first.
  static SessionList all(core::AppState& state);
  // The same with the Codex scan's warnings.
  struct Listing {
    SessionList sessions;
    std::vector<std::string> codex_warnings;
  };
  static Listing all_with_warnings(core::AppState& state);
  // The newest `limit` sessions of both agents.
  static std::vector<core::SessionSummary> recent(core::AppState& state, std::size_t limit);
  // The same, or none at once when a listing or a search holds either cache (for the main thread).
  static std::optional<std::vector<core::SessionSummary>> recent_if_free(core::AppState& state, std::size_t limit);

  // The tray's resume list, kept from setup on; before it nothing is kept.
  static void keep_resume_list(core::App& app);
  static bool resume_list_kept(core::App& app);
  // Replaces the list when it is kept.
  static void set_resume_list(core::App& app, std::vector<core::RecentSession> entries);
  // The list last set; empty when none is kept.
  static std::vector<core::RecentSession> resume_list(core::App& app);
  // Entry `index` of the list; none when none is kept or the index is past its end.
  static std::optional<core::RecentSession> resume_entry(core::App& app, std::size_t index);

 private:
  static SessionsState& part(core::AppState& state);
};

}  // namespace vesk::agents
