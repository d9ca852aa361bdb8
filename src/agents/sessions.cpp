/*
 * Runs the session listings under the cache mutexes and keeps the tray's resume list. Each listing
 * call gets the SessionsState through part, locks what it needs and does the whole listing with
 * the lock held, so a long one makes other callers wait; recent_if_free gives up instead. The
 * resume list is reached through App behind a lock of its own. keep_resume_list makes it exist,
 * and until then set_resume_list drops what it is given.
 */
#include "agents/sessions.hpp"

#include "agents/claude_projects.hpp"
#include "agents/agent_listing.hpp"
#include "agents/codex_history.hpp"
#include "agents/session_state.hpp"
#include "core/app_state.hpp"
#include "util/mutex.hpp"

namespace vesk::agents {

using core::Pass;

SessionsState& Sessions::part(core::AppState& state) { return state.sessions(Pass<Sessions>{}); }

std::vector<core::SessionSummary> Sessions::claude_in_folder(core::AppState& state, std::string_view cwd) {
  SessionsState& s = part(state);
  util::MutexLock claude(s.claude_mu);
  return claude_sessions_of(s.claude, cwd);
}

core::StatsMap Sessions::claude_stats(core::AppState& state, const std::vector<std::string>& cwds) {
  SessionsState& s = part(state);
  util::MutexLock claude(s.claude_mu);
  return claude_stats_of(s.claude, cwds);
}

std::vector<core::SessionSummary> Sessions::claude_recent(core::AppState& state, std::size_t limit) {
  SessionsState& s = part(state);
  util::MutexLock claude(s.claude_mu);
  return list_recent_claude_sessions(s.claude.sessions, limit);
}

core::SessionOverview Sessions::claude_overview(core::AppState& state, std::optional<std::string> home) {
  SessionsState& s = part(state);
  util::MutexLock claude(s.claude_mu);
  return claude_overview_of(s.claude, std::move(home));
}

SessionList Sessions::all(core::AppState& state) {
  SessionsState& s = part(state);
  util::MutexLock claude(s.claude_mu);
  // Taken second: a thread that held the Codex mutex and then waited for the Claude one could
  // deadlock with this one.
  util::MutexLock codex(s.codex_mu);
  return all_agent_sessions(s.claude, s.codex);
}

Sessions::Listing Sessions::all_with_warnings(core::AppState& state) {
  SessionsState& s = part(state);
  util::MutexLock claude(s.claude_mu);
  util::MutexLock codex(s.codex_mu);
  Listing out{all_agent_sessions(s.claude, s.codex), {}};
  // Copied while the Codex mutex is still held, so the warnings and the list come from the same
  // state of the caches.
  out.codex_warnings = s.codex.warnings;
  return out;
}

std::vector<core::SessionSummary> Sessions::recent(core::AppState& state, std::size_t limit) {
  SessionsState& s = part(state);
  util::MutexLock claude(s.claude_mu);
  util::MutexLock codex(s.codex_mu);
  return list_agent_sessions(s.claude, s.codex, limit);
}

std::optional<std::vector<core::SessionSummary>> Sessions::recent_if_free(core::AppState& state, std::size_t limit) {
  SessionsState& s = part(state);
  if (!s.claude_mu.try_lock()) return std::nullopt;
  // try_lock has already locked the mutex; adopting it only hands over the release, so the early
  // return below frees the Claude mutex.
  util::MutexLock claude(s.claude_mu, std::adopt_lock);
  if (!s.codex_mu.try_lock()) return std::nullopt;
  util::MutexLock codex(s.codex_mu, std::adopt_lock);
  return list_agent_sessions(s.claude, s.codex, limit);
}

// Stores an empty list, which is not the same as no list: has_value is true from here on. A second
// call would empty a list already set.
void Sessions::keep_resume_list(core::App& app) {
  *app.recent_sessions(Pass<Sessions>{}).lock() = std::vector<core::RecentSession>{};
}

bool Sessions::resume_list_kept(core::App& app) { return app.recent_sessions(Pass<Sessions>{}).lock()->has_value(); }

void Sessions::set_resume_list(core::App& app, std::vector<core::RecentSession> entries) {
  auto stored = app.recent_sessions(Pass<Sessions>{}).lock();
  if (stored->has_value()) **stored = std::move(entries);
}

std::vector<core::RecentSession> Sessions::resume_list(core::App& app) {
  return app.recent_sessions(Pass<Sessions>{}).lock()->value_or(std::vector<core::RecentSession>{});
}

std::optional<core::RecentSession> Sessions::resume_entry(core::App& app, std::size_t index) {
  auto stored = app.recent_sessions(Pass<Sessions>{}).lock();
  // The lock stays held from this check to the copy, so the list cannot be replaced in between.
  if (!stored->has_value() || index >= (*stored)->size()) return std::nullopt;
  return (**stored)[index];
}

}  // namespace vesk::agents
