#include "agents/sessions.hpp"

#include "agents/claude_projects.hpp"
#include "agents/agent_listing.hpp"
#include "agents/codex_history.hpp"
#include "core/app_state.hpp"

namespace vesk::agents {

using core::Pass;

std::vector<core::SessionSummary> Sessions::claude_in_folder(core::AppState& state, std::string_view cwd) {
  auto claude = state.claude(Pass<Sessions>{}).lock();
  return claude_sessions_of(*claude, cwd);
}

core::StatsMap Sessions::claude_stats(core::AppState& state, const std::vector<std::string>& cwds) {
  auto claude = state.claude(Pass<Sessions>{}).lock();
  return claude_stats_of(*claude, cwds);
}

std::vector<core::SessionSummary> Sessions::claude_recent(core::AppState& state, std::size_t limit) {
  auto claude = state.claude(Pass<Sessions>{}).lock();
  return list_recent_claude_sessions(claude->sessions, limit);
}

core::SessionOverview Sessions::claude_overview(core::AppState& state, std::optional<std::string> home) {
  auto claude = state.claude(Pass<Sessions>{}).lock();
  return claude_overview_of(*claude, std::move(home));
}

SessionList Sessions::all(core::AppState& state) {
  const Pass<Sessions> pass;
  auto claude = state.claude(pass).lock();
  auto codex = state.codex(pass).lock();
  return all_agent_sessions(*claude, *codex);
}

Sessions::Listing Sessions::all_with_warnings(core::AppState& state) {
  const Pass<Sessions> pass;
  auto claude = state.claude(pass).lock();
  auto codex = state.codex(pass).lock();
  Listing out{all_agent_sessions(*claude, *codex), {}};
  out.codex_warnings = codex->warnings;
  return out;
}

std::vector<core::SessionSummary> Sessions::recent(core::AppState& state, std::size_t limit) {
  const Pass<Sessions> pass;
  auto claude = state.claude(pass).lock();
  auto codex = state.codex(pass).lock();
  return list_agent_sessions(*claude, *codex, limit);
}

std::optional<std::vector<core::SessionSummary>> Sessions::recent_if_free(core::AppState& state, std::size_t limit) {
  const Pass<Sessions> pass;
  auto claude = state.claude(pass).try_lock();
  if (!claude) return std::nullopt;
  auto codex = state.codex(pass).try_lock();
  if (!codex) return std::nullopt;
  return list_agent_sessions(**claude, **codex, limit);
}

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
  if (!stored->has_value() || index >= (*stored)->size()) return std::nullopt;
  return (**stored)[index];
}

}  // namespace vesk::agents
