#pragma once
// Which files Claude Code loads for a folder (its memory, skills, commands, sub-agents and settings),
// or for the user's Claude home when there is no folder. Its own light walk (links never entered) and
// its own description reader; read-only, never fails, takes no lock.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::agents {

struct ContextFile {
  std::string kind;   // "memory", "skill", "command", "agent" or "config"
  std::string scope;  // "project", "local", "nested", "auto", "user" or "plugin"
  std::string name;
  std::string path;
  std::optional<std::string> description;
  bool exists = false;
  std::uint64_t size = 0;
  std::optional<std::int64_t> modified;
};

struct ClaudeContext {
  std::optional<std::string> home;
  std::optional<std::string> root;
  std::vector<ContextFile> memory, skills, commands, agents, config;
};

// `cwd` blank or absent: the user's context. `home` is the Claude home, none when it cannot be found.
ClaudeContext claude_context(const std::optional<std::string>& cwd, const std::optional<std::string>& home);

// The keys of a front matter in the first 16 KiB (cut back to a whole character): plain "key: value"
// lines, indented continuations, ">"/"|" blocks; quotes stripped without escapes.
std::map<std::string, std::string> context_front_matter(std::string_view head);

std::string claude_context_json(const ClaudeContext& context);

}  // namespace vesk::agents
