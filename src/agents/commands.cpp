/*
 * Connects the session commands of the front end to the code that lists and reads agent sessions.
 * Each body checks its arguments first and replies with the error if one is missing or of the
 * wrong type; it then asks for sessions or a transcript and turns the result into JSON. The
 * `claude_` commands cover Claude alone, while the `agent_` ones work on the joint list of both
 * agents. The bodies capture nothing and take the shared state from the call.
 */
#include "agents/commands.hpp"

#include <algorithm>
#include <limits>

#include "agents/agent_sessions.hpp"
#include "agents/claude_home.hpp"
#include "agents/claude_projects.hpp"
#include "agents/claude_transcript.hpp"
#include "agents/codex_history.hpp"
#include "agents/sessions.hpp"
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
  // The default passes through the clamp as well, so it has to lie within the bounds. With bounds
  // of 10 and 5000, a limit of 5 becomes 10 and one of 9000 becomes 5000.
  return static_cast<std::size_t>(std::clamp(v, low, high));
}

}  // namespace

void register_agent_commands(core::CommandTable& t) {
  t.bind("claude_sessions", [](const Call& c) {
    auto cwd = core::arg_path(c, "cwd");
    if (!cwd) return reply_error(cwd.error());
    return reply_json(core::sessions_to_ipc(Sessions::claude_in_folder(*c.app.state(), *cwd)));
  });
  t.bind("claude_stats", [](const Call& c) {
    auto cwds = core::arg_paths(c, "cwds");
    if (!cwds) return reply_error(cwds.error());
    return reply_json(core::session_stats_to_ipc(Sessions::claude_stats(*c.app.state(), *cwds)));
  });
  t.bind("claude_recent", [](const Call& c) {
    auto limit = limit_arg(c, 24, 0, 400);
    if (!limit) return reply_error(limit.error());
    return reply_json(core::sessions_to_ipc(Sessions::claude_recent(*c.app.state(), *limit)));
  });
  t.bind("claude_overview", [](const Call& c) {
    std::optional<std::string> home = claude_home();
    // The path may hold bytes that aren't valid UTF-8, which JSON text can't carry, so it is
    // repaired before it goes into the reply.
    if (home) home = util::to_valid_utf8(*home);
    return reply_json(core::session_overview_to_ipc(Sessions::claude_overview(*c.app.state(), std::move(home))));
  });
  t.bind("claude_transcript", [](const Call& c) {
    auto file = core::arg_path(c, "file");
    if (!file) return reply_error(file.error());
    auto limit = limit_arg(c, 500, 10, 5000);
    if (!limit) return reply_error(limit.error());
    return core::reply_with(read_claude_transcript(*file, *limit), core::transcript_to_ipc);
  });

  t.bind("agent_sessions", [](const Call& c) {
    auto cwd = core::arg_path(c, "cwd");
    if (!cwd) return reply_error(cwd.error());
    const SessionList list = Sessions::all(*c.app.state());
    return reply_json(core::sessions_to_ipc(sessions_in_folder(*list, *cwd)));
  });
  t.bind("agent_recent", [](const Call& c) {
    auto limit = limit_arg(c, 24, 0, 400);
    if (!limit) return reply_error(limit.error());
    return reply_json(core::sessions_to_ipc(Sessions::recent(*c.app.state(), *limit)));
  });
  t.bind("agent_stats", [](const Call& c) {
    auto cwds = core::arg_paths(c, "cwds");
    if (!cwds) return reply_error(cwds.error());
    const SessionList list = Sessions::all(*c.app.state());
    return reply_json(core::session_stats_to_ipc(agent_stats_of(*list, *cwds)));
  });
  t.bind("agent_overview", [](const Call& c) {
    // Sessions and warnings come from one listing, so the reply can't pair the warnings of one
    // scan with the projects of another.
    Sessions::Listing listing = Sessions::all_with_warnings(*c.app.state());
    core::SessionOverview o;
    o.warnings = overview_warnings(std::move(listing.codex_warnings), find_codex_cli().has_value());
    // The Codex home is preferred and the Claude one is the fallback; when neither is known, the
    // field keeps its initial value.
    if (auto home = codex_home()) o.home = util::to_valid_utf8(*home);
    else if (auto claude = claude_home()) o.home = util::to_valid_utf8(*claude);
    o.projects = group_projects(*listing.sessions);
    return reply_json(core::session_overview_to_ipc(o));
  });
  t.bind("agent_transcript", [](const Call& c) {
    auto file = core::arg_path(c, "file");
    if (!file) return reply_error(file.error());
    // The lower bound is 1 here but 10 in `claude_transcript`, so the same small limit can return
    // fewer entries through this command.
    auto limit = limit_arg(c, 500, 1, 5000);
    if (!limit) return reply_error(limit.error());
    return core::reply_with(read_agent_transcript(*file, *limit), core::transcript_to_ipc);
  });
}

}  // namespace vesk::agents
