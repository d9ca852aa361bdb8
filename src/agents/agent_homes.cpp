/*
 * Finds the agents' per-user homes, builds the ordered list of folders that hold skills, and
 * decides whether a path may be written under them. The homes from `agent_homes` go into
 * `skill_roots`, which adds plugin folders from each registry and project folders from
 * `repo_dirs`, then drops repeated paths. For the write tests, `resolve_roots` turns each root's
 * text into a resolved folder, and the membership functions compare paths with those. Resolved
 * roots point back into the list they came from, so that list must outlive them.
 */
#include "agents/agent_homes.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <unordered_set>

#include "agents/claude_home.hpp"
#include "agents/codex_history.hpp"
#include "core/file_system.hpp"
#include "core/safe_file.hpp"
#include "util/path.hpp"
#include "util/unicode.hpp"

namespace vesk::agents {

namespace {

constexpr std::size_t kRegistryCap = 2u << 20;
constexpr std::size_t kMaxPlugins = 1000;
constexpr std::size_t kMaxInstallPaths = 20;

// Appends to `out` and reports nothing: a registry that is unreadable, malformed or of another
// shape adds no roots, and the caller goes on with what it has.
void add_installed_plugins(const std::string& home, const char* provider, std::vector<SkillRoot>& out) {
  auto text = core::read_file_capped(util::join_path(home, "plugins/installed_plugins.json"), kRegistryCap);
  if (!text) return;
  // Keys in the document's order: only the first kMaxPlugins entries count.
  auto doc = util::parse_ordered_json(*text);
  if (!doc || !doc->is_object()) return;
  auto plugins = doc->find("plugins");
  if (plugins == doc->end() || !plugins->is_object()) return;
  std::size_t seen = 0;
  for (const auto& entry : *plugins) {
    // Counted before the shape is checked, so an entry that is skipped still uses one of the 1000
    // places.
    if (seen++ == kMaxPlugins) break;
    if (!entry.is_array()) continue;
    std::size_t taken = 0;
    for (const auto& install : entry) {
      // Same counting as above: the 21st install ends the entry even when earlier ones were
      // skipped.
      if (taken++ == kMaxInstallPaths) break;
      if (!install.is_object()) continue;
      auto p = install.find("installPath");
      if (p == install.end() || !p->is_string()) continue;
      const auto& path = p->get_ref<const std::string&>();
      if (path.empty() || path.front() != '/') continue;
      out.push_back({util::to_valid_utf8(path), provider, "plugin", true});
    }
  }
}

}  // namespace

Result<AgentHomes> agent_homes() {
  const auto profile = profile_dir();
  if (!profile) return fail_message("Your home folder could not be found.");
  AgentHomes h;
  // Dereferenced without a test, which relies on both functions giving a value whenever `profile`
  // holds one.
  h.claude = *claude_home_from(std::getenv("CLAUDE_CONFIG_DIR"), profile);
  h.codex = *codex_home_from(std::getenv("CODEX_HOME"), profile);
  h.agents = util::join_path(*profile, ".agents");
  return h;
}

std::vector<SkillRoot> skill_roots(const AgentHomes& homes, const std::vector<std::string>& cwds) {
  std::vector<SkillRoot> all = {
      {util::join_path(homes.claude, "skills"), "claude", "user", false},
      {util::join_path(homes.codex, "skills"), "codex", "user", false},
      {util::join_path(homes.agents, "skills"), "agents", "user", false},
      {util::join_path(homes.codex, "skills/.system"), "codex", "system", true},
      {util::join_path(homes.claude, "plugins"), "claude", "plugin", true},
      {util::join_path(homes.codex, "plugins"), "codex", "plugin", true},
  };
  // Done before the repeats are dropped, so these texts compare in the same form as the plugin and
  // project paths.
  for (auto& r : all) r.path = util::to_valid_utf8(r.path);
  add_installed_plugins(homes.claude, "claude", all);
  add_installed_plugins(homes.codex, "codex", all);
  // The cap applies to the list as given; a folder named twice takes two places.
  const std::size_t count = std::min(cwds.size(), kMaxWorkingFolders);
  for (std::size_t i = 0; i < count; ++i) {
    for (const auto& dir : repo_dirs(cwds[i])) {
      for (const auto& [sub, provider] : {std::pair{".claude/skills", "claude"}, {".codex/skills", "codex"},
                                          {".agents/skills", "agents"}}) {
        all.push_back({util::to_valid_utf8(util::join_path(dir, sub)), provider, "project", false});
      }
    }
  }
  std::vector<SkillRoot> out;
  std::unordered_set<std::string> seen;
  for (auto& r : all) {
    // The earliest root keeps its scope and its read-only flag. With the profile folder itself as
    // a working folder, "~/.claude/skills" comes up again as "project" but stays "user". The set
    // copies the path before the root is moved out.
    if (seen.insert(r.path).second) out.push_back(std::move(r));
  }
  return out;
}

std::vector<std::string> repo_dirs(const std::string& folder) {
  auto canonical = core::canonical_path(folder);
  if (!canonical) return {};
  struct stat st{};
  if (::stat(canonical->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  std::vector<std::string> out;
  std::optional<std::string> dir = *canonical;
  while (dir) {
    out.push_back(*dir);
    // Mere existence is enough, so a ".git" file, as in a linked worktree, ends the walk just as a
    // folder does.
    if (::stat(util::join_path(*dir, ".git").c_str(), &st) == 0) return out;
    dir = util::parent_of(*dir);
  }
  // No ".git" on the way up: the ancestors collected so far are dropped, or every folder up to the
  // top would count as part of the project.
  return {*canonical};
}

std::vector<ResolvedRoot> resolve_roots(const std::vector<SkillRoot>& roots) {
  std::vector<ResolvedRoot> out;
  out.reserve(roots.size());
  for (const auto& r : roots) {
    auto resolved = core::resolve_write_path(r.path);
    // A root that does not resolve keeps its place with an empty text, which `path_within` takes
    // as matching nothing.
    out.push_back({&r, resolved ? *resolved : std::string()});
  }
  return out;
}

bool path_within(std::string_view path, const ResolvedRoot& root) {
  return !root.resolved.empty() && util::path_starts_with(path, root.resolved);
}

bool path_within_root(std::string_view path, const std::string& root) {
  auto resolved = core::resolve_write_path(root);
  return resolved && util::path_starts_with(path, *resolved);
}

bool within_read_only_root(std::string_view path, const std::vector<ResolvedRoot>& roots) {
  for (const auto& r : roots) {
    if (r.root->read_only && path_within(path, r)) return true;
  }
  return false;
}

bool writable_under_roots(std::string_view path, const std::vector<ResolvedRoot>& roots) {
  // The order matters because roots nest: "skills/.system" is read-only inside the writable
  // "skills" of the Codex home, and the loop below alone would accept it.
  if (within_read_only_root(path, roots)) return false;
  for (const auto& r : roots) {
    if (!r.root->read_only && path_within(path, r)) return true;
  }
  return false;
}

bool writable_under_roots(std::string_view path, const std::vector<SkillRoot>& roots) {
  // The temporary list lives until the call returns, and its pointers lead into the caller's
  // `roots`.
  return writable_under_roots(path, resolve_roots(roots));
}

util::OrderedJson skill_root_json(const SkillRoot& root) {
  util::OrderedJson j = util::OrderedJson::object();
  j["path"] = root.path;
  j["provider"] = root.provider;
  j["scope"] = root.scope;
  j["readOnly"] = root.read_only;
  return j;
}

}  // namespace vesk::agents
