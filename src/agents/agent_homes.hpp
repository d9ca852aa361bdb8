#pragma once
// Where the coding agents keep their per-user folders, which folders hold skills (and which of them
// may be written), and which folders count as the project of a working folder. Recomputed on every
// call; nothing is cached.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.hpp"
#include "util/json.hpp"

namespace vesk::agents {

struct AgentHomes {
  std::string claude;  // the Claude Code home
  std::string codex;   // the Codex home
  std::string agents;  // "<profile>/.agents"
};

struct SkillRoot {
  std::string path;      // as text; need not exist
  std::string provider;  // "claude", "codex" or "agents"
  std::string scope;     // "user", "system", "plugin" or "project"
  bool read_only = false;
};

inline constexpr std::size_t kMaxWorkingFolders = 100;

// Fails with "Your home folder could not be found." when there is no profile folder.
[[nodiscard]] Result<AgentHomes> agent_homes();

// The fixed roots, the installed plugins' roots, then three roots per project folder of the first 100
// working folders; a path text met twice keeps its first occurrence.
std::vector<SkillRoot> skill_roots(const AgentHomes& homes, const std::vector<std::string>& cwds);

// The canonical folder and its ancestors up to the one holding ".git", nearest first; the folder alone
// outside a repository; empty when the folder is not a usable folder.
std::vector<std::string> repo_dirs(const std::string& folder);

// Roots with their folders resolved once, for the many membership tests of one call.
struct ResolvedRoot {
  const SkillRoot* root;
  std::string resolved;  // empty when the folder does not resolve
};
std::vector<ResolvedRoot> resolve_roots(const std::vector<SkillRoot>& roots);

// `path` (canonical) lies within the root's resolved folder, by whole components; false when the root
// does not resolve.
bool path_within_root(std::string_view path, const std::string& root);
bool path_within(std::string_view path, const ResolvedRoot& root);

// False inside any read-only root (tested first), else true inside a writable one.
bool writable_under_roots(std::string_view path, const std::vector<ResolvedRoot>& roots);
bool writable_under_roots(std::string_view path, const std::vector<SkillRoot>& roots);
bool within_read_only_root(std::string_view path, const std::vector<ResolvedRoot>& roots);

// The JSON object of a root, keys in the page's order.
util::OrderedJson skill_root_json(const SkillRoot& root);

}  // namespace vesk::agents
