#include "agents/commands.hpp"

#include <algorithm>

#include "agents/claude_home.hpp"
#include "agents/claude_projects.hpp"
#include "agents/claude_transcript.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/args.hpp"
#include "core/command.hpp"
#include "core/reply.hpp"
#include "util/unicode.hpp"

namespace vesk::agents {

using core::Call;
using core::reply_error;
using core::reply_json;

namespace {

// Absent or null gives the default; otherwise the value held within [low, high].
Result<std::size_t> limit_arg(const Call& c, std::uint64_t fallback, std::uint64_t low, std::uint64_t high) {
  auto given = core::opt_u64(c, "limit");
  if (!given) return fail(given.error());
  const std::uint64_t v = given->value_or(fallback);
  return static_cast<std::size_t>(std::clamp(v, low, high));
}

}  // namespace

void register_agent_commands(core::CommandTable& t) {
  t.bind("claude_sessions", [](const Call& c) {
    auto cwd = core::arg_string(c, "cwd");
    if (!cwd) return reply_error(cwd.error());
    auto claude = c.app.state()->claude.lock();
    return reply_json(sessions_json(claude_sessions_of(*claude, *cwd)));
  });
  t.bind("claude_stats", [](const Call& c) {
    auto cwds = core::arg_strings(c, "cwds");
    if (!cwds) return reply_error(cwds.error());
    auto claude = c.app.state()->claude.lock();
    return reply_json(session_stats_json(claude_stats_of(*claude, *cwds)));
  });
  t.bind("claude_recent", [](const Call& c) {
    auto limit = limit_arg(c, 24, 0, 400);
    if (!limit) return reply_error(limit.error());
    auto claude = c.app.state()->claude.lock();
    return reply_json(sessions_json(list_recent_claude_sessions(claude->sessions, *limit)));
  });
  t.bind("claude_overview", [](const Call& c) {
    std::optional<std::string> home = claude_home();
    if (home) home = util::to_valid_utf8(*home);
    auto claude = c.app.state()->claude.lock();
    return reply_json(session_overview_json(claude_overview_of(*claude, std::move(home))));
  });
  t.bind("claude_transcript", [](const Call& c) {
    auto file = core::arg_string(c, "file");
    if (!file) return reply_error(file.error());
    auto limit = limit_arg(c, 500, 10, 5000);
    if (!limit) return reply_error(limit.error());
    return core::reply_with(read_claude_transcript(*file, *limit), transcript_json);
  });
}

}  // namespace vesk::agents
