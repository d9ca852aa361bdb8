/*
 * Connects four commands to the agent functions. Each handler reads its arguments, obtains the
 * homes it needs, runs the operation and turns the outcome into a reply; the first failed step
 * becomes the error reply and nothing after it runs. The handlers keep no state of their own, and
 * the two that write pass agent_write_lock() to the operation.
 */
#include "agents/agent_file_commands.hpp"

#include "agents/agent_discovery.hpp"
#include "agents/agent_save.hpp"
#include "agents/claude_context.hpp"
#include "agents/claude_home.hpp"
#include "agents/write_lock.hpp"
#include "core/args.hpp"
#include "core/command.hpp"
#include "core/reply.hpp"

namespace vesk::agents {

using core::Call;
using core::reply_error;

namespace {

// Absent reads as false.
Result<bool> include_project(const Call& c) {
  auto v = core::opt_bool(c, "includeProjectInstructions");
  if (!v) return fail(v.error());
  return v->value_or(false);
}

// Both writing commands answer with a single entry, in the same JSON form that the list uses.
core::Reply reply_file(Result<AgentFile>&& r) {
  return core::reply_with(std::move(r), agent_file_json);
}

// Reads the required string arguments into their fields; `path_key` is read as a path.
Status read_strings(const Call& c, const char* path_key,
                    std::initializer_list<std::pair<const char*, std::string*>> fields) {
  // Stops at the first argument that fails; fields before it are already filled, so callers must
  // drop the request on error.
  for (const auto& [key, field] : fields) {
    // The string_view makes this compare the text; two `const char*` would compare addresses.
    auto v = key == std::string_view(path_key) ? core::arg_path(c, key) : core::arg_string(c, key);
    if (!v) return fail(v.error());
    *field = std::move(*v);
  }
  return {};
}

}  // namespace

void register_agent_file_commands(core::CommandTable& t) {
  t.bind("agent_files", [](const Call& c) {
    auto cwds = core::arg_paths(c, "cwds");
    if (!cwds) return reply_error(cwds.error());
    auto include = include_project(c);
    if (!include) return reply_error(include.error());
    // Comes after the arguments, so a bad argument is reported before a problem with the homes.
    auto homes = agent_homes();
    if (!homes) return reply_error(homes.error());
    return core::reply_json(agent_file_list_json(discover_agent_files(*homes, *cwds, *include)));
  });
  t.bind("agent_file_save", [](const Call& c) {
    SaveRequest r;
    // `content` is required, while `expected` below may be left out.
    if (auto read = read_strings(c, "path", {{"path", &r.path}, {"content", &r.content}}); !read) return reply_error(read.error());
    auto expected = core::opt_string(c, "expected");
    if (!expected) return reply_error(expected.error());
    auto cwds = core::arg_paths(c, "cwds");
    if (!cwds) return reply_error(cwds.error());
    auto include = include_project(c);
    if (!include) return reply_error(include.error());
    auto homes = agent_homes();
    if (!homes) return reply_error(homes.error());
    r.expected = std::move(*expected);
    r.cwds = std::move(*cwds);
    r.include_project_instructions = *include;
    return reply_file(save_agent_file(*homes, r, agent_write_lock()));
  });
  t.bind("agent_skill_create", [](const Call& c) {
    SkillRequest r;
    // Here `base` is the argument read as a path; the name stays a plain string.
    if (auto read = read_strings(c, "base", {{"base", &r.base}, {"name", &r.name}, {"description", &r.description},
                                     {"content", &r.content}});
        !read) {
      return reply_error(read.error());
    }
    auto cwds = core::arg_paths(c, "cwds");
    if (!cwds) return reply_error(cwds.error());
    r.cwds = std::move(*cwds);
    auto homes = agent_homes();
    if (!homes) return reply_error(homes.error());
    return reply_file(create_agent_skill(*homes, r, agent_write_lock()));
  });
  // Needs only the Claude home, so it does not go through agent_homes(), and the folder is
  // optional.
  t.bind("claude_context", [](const Call& c) {
    auto cwd = core::opt_path(c, "cwd");
    if (!cwd) return reply_error(cwd.error());
    return core::reply_json(claude_context_json(claude_context(*cwd, claude_home())));
  });
}

}  // namespace vesk::agents
