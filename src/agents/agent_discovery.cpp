/*
 * Finds the skills, instruction files, settings, commands, subagents and memory notes of Claude
 * and Codex, in their home folders and in the given working folders, and writes the list as JSON.
 * One Discovery does one search: its constructor resolves the roots, and run() gathers raw finds
 * in a fixed order. Finds that resolve to the same path are then merged, the first one giving the
 * entry, so the order of the steps decides which name and usually which scope is shown. Supporting
 * files and sorting come last, as they work on the merged list.
 */
#include "agents/agent_discovery.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "agents/agent_names.hpp"
#include "agents/agent_walk.hpp"
#include "agents/claude_home.hpp"
#include "core/file_system.hpp"
#include "core/safe_file.hpp"
#include "util/json.hpp"
#include "util/path.hpp"
#include "util/unicode.hpp"

namespace vesk::agents {

namespace {

// Limits for one walk: how many levels deep, and how many entries a WalkState starts with. Each
// walk gets a fresh state, so one large tree does not use up the allowance of the next.
struct Budget {
  std::size_t depth;
  std::size_t entries;
};
constexpr Budget kWritableRoot{7, 6000};
constexpr Budget kReadOnlyRoot{12, 20000};
constexpr Budget kNested{4, 6000};
constexpr Budget kAutoMemory{2, 1000};
constexpr Budget kCommands{4, 2000};
constexpr Budget kSupporting{4, 300};

struct InstructionName {
  std::string_view name;
  std::string_view provider;
};
// The order matters: instruction_files_in emits finds in this order, and merge keeps the first of
// those that share a path.
constexpr std::array<InstructionName, 6> kInstructionNames = {{{"CLAUDE.md", "claude"},
                                                               {"CLAUDE.local.md", "claude"},
                                                               {"AGENTS.override.md", "codex"},
                                                               {"AGENTS.md", "codex"},
                                                               {"agent.md", "agents"},
                                                               {"AGENT.md", "agents"}}};

bool is_file(const std::string& path) { return file_facts(path).exists; }

// An empty result means the path could not be resolved; callers test for it before using the value
// as a prefix.
std::string resolved_or_empty(const std::string& path) {
  auto r = core::resolve_write_path(path);
  return r ? *r : std::string();
}

// Everything one discovery shares between its steps.
class Discovery {
 public:
  // Keeps a reference to homes, which must outlive this object. Working folders beyond
  // kMaxWorkingFolders are not scanned by add_working_folder.
  Discovery(const AgentHomes& homes, const std::vector<std::string>& cwds, bool include)
      : homes_(homes), include_(include) {
    const std::size_t count = std::min(cwds.size(), kMaxWorkingFolders);
    cwds_.assign(cwds.begin(), cwds.begin() + static_cast<std::ptrdiff_t>(count));
    list_.roots = skill_roots(homes, cwds);
    resolved_roots_ = resolve_roots(list_.roots);
    system_dir_ = resolved_or_empty(util::join_path(homes.codex, "skills/.system"));
    claude_resolved_ = resolved_or_empty(homes.claude);
    codex_resolved_ = resolved_or_empty(homes.codex);
  }

  // Can be called once per object, since the list is moved out at the end.
  AgentFileList run() {
    for (const auto& root : resolved_roots_) walk_skill_root(*root.root);
    // Must be set before the Codex home and the working folders are scanned, as both look for
    // these names too.
    fallback_ = codex_fallback_names(homes_.codex);
    // instruction_files_in tries the names of both agents in any folder, so each home is filtered
    // by provider. A CLAUDE.md in the Codex home is dropped, while an AGENT.md there is kept, its
    // provider being "agents".
    for (auto& f : instruction_files_in(homes_.claude, "user", {}, true)) {
      if (f.provider == "claude") found_.push_back(std::move(f));
    }
    for (auto& f : instruction_files_in(homes_.codex, "user", fallback_, true)) {
      if (f.provider != "claude") found_.push_back(std::move(f));
    }
    for (const char* name : {"settings.json", "settings.local.json", "keybindings.json"}) {
      add_config(util::join_path(homes_.claude, name), "claude", "user");
    }
    add_config(util::join_path(homes_.codex, "config.toml"), "codex", "user");
    // The Claude home goes in first. If a working folder's .claude is that same folder, its
    // commands keep the "user" scope, because merge keeps the first find.
    bases_.push_back({homes_.claude, "user"});
    for (const auto& cwd : cwds_) add_working_folder(cwd);
    for (const auto& [base, scope] : bases_) walk_commands(base, scope);
    // Has to come before the supporting files: it fills in the resolved paths they need, and a
    // skill reached by two routes is then scanned once.
    merge();
    for (auto& f : list_.files) {
      if (f.kind == "skill") add_supporting_files(f);
    }
    sort_results();
    return std::move(list_);
  }

 private:
  void walk_skill_root(const SkillRoot& root) {
    const Budget b = root.read_only ? kReadOnlyRoot : kWritableRoot;
    WalkState state(b.entries);
    VisitWith visitor([&](const std::string& path, const std::string& known) {
      if (util::file_name_of(path) != "SKILL.md") return;
      // known is the canonical path if the walk already has it. An empty result means it could not
      // be resolved, and the skill is then treated as read-only and not as a system one.
      const std::string canonical = canonical_or_resolve(path, known);
      const bool system = !canonical.empty() && !system_dir_.empty() && util::path_starts_with(canonical, system_dir_);
      // A skill is editable only if its root is and its resolved path passes too, so a link
      // leading out of the writable roots stays read-only.
      const bool read_only =
          root.read_only || canonical.empty() || !writable_under_roots(canonical, resolved_roots_);
      found_.push_back(read_agent_file(path, "skill", root.provider, system ? "system" : root.scope, read_only));
      // An existing file resolves to its canonical form; the merge need not ask again.
      found_.back().resolved = canonical;
    });
    walk_agent_dir(root.path, b.depth, state, list_.warnings, visitor);
    if (state.budget == 0) list_.warnings.push_back("Scan limit reached in " + root.path + ". Some files may be missing.");
  }

  void add_config(const std::string& path, std::string_view provider, std::string_view scope) {
    if (is_file(path)) found_.push_back(read_agent_file(path, "config", provider, scope, true));
  }

  // The folders and their .claude bases are recorded even without project instructions, because
  // commands and subagents are listed either way.
  void add_working_folder(const std::string& cwd) {
    for (const auto& dir : repo_dirs(cwd)) {
      project_dirs_.push_back(dir);
      if (include_) {
        for (auto& f : instruction_files_in(dir, "project", fallback_, true)) found_.push_back(std::move(f));
      }
      bases_.push_back({util::join_path(dir, ".claude"), "project"});
      if (include_) {
        add_config(util::join_path(dir, ".claude/settings.json"), "claude", "project");
        add_config(util::join_path(dir, ".claude/settings.local.json"), "claude", "project");
        add_config(util::join_path(dir, ".codex/config.toml"), "codex", "project");
        add_config(util::join_path(dir, ".mcp.json"), "claude", "project");
      }
    }
    if (!include_) return;
    // Without a canonical path, containment below the folder cannot be judged, so both the nested
    // scan and the memory scan are skipped with a warning.
    auto canonical = core::canonical_path(cwd);
    if (!canonical) {
      list_.warnings.push_back("Project folder is unavailable: " + util::to_valid_utf8(cwd));
      return;
    }
    for (const auto& folder : nested_folders(cwd, *canonical)) {
      for (auto& f : instruction_files_in(folder, "nested", fallback_, false)) found_.push_back(std::move(f));
    }
    WalkState state(kAutoMemory.entries);
    // The canonical path is not stored here, so merge resolves it, and merge also replaces the
    // provisional read-only value of false.
    VisitWith visitor([&](const std::string& path, const std::string&) {
      if (util::extension_of(path) == "md") found_.push_back(read_agent_file(path, "memory", "claude", "auto", false));
    });
    const std::string memory = util::join_path(homes_.claude, "projects/" + encode_project_dir(cwd) + "/memory");
    walk_agent_dir(memory, kAutoMemory.depth, state, list_.warnings, visitor);
  }

  bool is_instruction_name(std::string_view name) const {
    for (const auto& n : kInstructionNames) {
      if (n.name == name) return true;
    }
    return std::find(fallback_.begin(), fallback_.end(), name) != fallback_.end();
  }

  // The folders below the working folder that hold instruction files, each once, in walk order.
  std::vector<std::string> nested_folders(const std::string& cwd, const std::string& canonical_cwd) {
    std::vector<std::string> folders;
    std::unordered_set<std::string> seen;
    WalkState state(kNested.entries);
    VisitWith visitor([&](const std::string& path, const std::string& known) {
      const std::string_view name = util::file_name_of(path);
      if (!is_instruction_name(name)) return;
      auto folder = util::parent_of(path);
      // Left unset when the walk has no canonical path; it is then resolved from the folder
      // further down.
      auto canonical = known.empty() ? std::optional<std::string>() : util::parent_of(known);
      if (!folder) return;
      // A .claude/CLAUDE.md speaks for the folder above: /w/pkg/.claude/CLAUDE.md gives /w/pkg.
      // Both spellings move up together, or the containment check would judge a different folder
      // from the one returned.
      if (name == "CLAUDE.md" && util::file_name_of(*folder) == ".claude") {
        folder = util::parent_of(*folder);
        if (canonical) canonical = util::parent_of(*canonical);
        if (!folder) return;
      }
      if (!canonical) {
        auto resolved = core::canonical_path(*folder);
        if (!resolved) return;
        canonical = std::move(*resolved);
      }
      // Keeps just folders strictly below the working folder; the folder itself and link targets
      // outside it are dropped.
      if (*canonical == canonical_cwd || !util::path_starts_with(*canonical, canonical_cwd)) return;
      // Skips the prefix and its slash: with /work/app, the path /work/app/lib/x gives lib/x. The
      // root "/" already ends in its slash, so there the offset is 1.
      const std::string_view rel = std::string_view(*canonical).substr(canonical_cwd == "/" ? 1 : canonical_cwd.size() + 1);
      for (std::string_view part : {".claude", ".codex", ".agents"}) {
        const std::string needle = std::string(part);
        std::size_t pos = 0;
        // Matches whole path components, not substrings. In .claude-old/.claude the hit at 0 is
        // followed by a dash and passed over, while the one at 12 fills a component and rejects
        // the folder.
        while ((pos = rel.find(needle, pos)) != std::string_view::npos) {
          const bool starts = pos == 0 || rel[pos - 1] == '/';
          const bool ends = pos + needle.size() == rel.size() || rel[pos + needle.size()] == '/';
          if (starts && ends) return;
          pos += needle.size();
        }
      }
      // Duplicates are judged by canonical path, so a folder holding both CLAUDE.md and AGENTS.md
      // is listed once, under the path as walked.
      if (seen.insert(*canonical).second) folders.push_back(*folder);
    });
    walk_agent_dir(cwd, kNested.depth, state, list_.warnings, visitor);
    if (state.budget == 0) list_.warnings.push_back("Nested instruction scan limit reached in " + util::to_valid_utf8(cwd));
    return folders;
  }

  void walk_commands(const std::string& base, std::string_view scope) {
    const std::string base_canonical = canonical_or_resolve(base, {});
    for (const auto& [sub, kind] : {std::pair{"commands", "command"}, {"agents", "agent"}}) {
      WalkState state(kCommands.entries);
      VisitWith visitor([&](const std::string& path, const std::string& known) {
        if (util::extension_of(path) != "md") return;
        const std::string canonical = canonical_or_resolve(path, known);
        // Editable only when the file really lies under its base: one linked in from elsewhere, or
        // one whose path or base cannot be resolved, is read-only.
        const bool read_only = canonical.empty() || base_canonical.empty() ||
                               !util::path_starts_with(canonical, base_canonical) ||
                               within_read_only_root(canonical, resolved_roots_);
        found_.push_back(read_agent_file(path, kind, "claude", scope, read_only));
        found_.back().resolved = canonical;
      });
      walk_agent_dir(util::join_path(base, sub), kCommands.depth, state, list_.warnings, visitor);
    }
  }

  // Unresolved homes are empty strings and are skipped, not used as prefixes.
  bool inside_homes_or_projects(const std::string& resolved) const {
    if (!claude_resolved_.empty() && util::path_starts_with(resolved, claude_resolved_)) return true;
    if (!codex_resolved_.empty() && util::path_starts_with(resolved, codex_resolved_)) return true;
    return std::any_of(project_dirs_.begin(), project_dirs_.end(),
                       [&](const std::string& dir) { return util::path_starts_with(resolved, dir); });
  }

  // One entry per resolved path; later finds become aliases of the first.
  void merge() {
    // Holds positions, not pointers, because list_.files may reallocate as it grows.
    std::unordered_map<std::string, std::size_t> by_path;
    for (auto& f : found_) {
      // A find whose path cannot be resolved even now is left out of the list.
      auto resolved = f.resolved.empty() ? core::resolve_write_path(f.path) : Result<std::string>(f.resolved);
      if (!resolved) continue;
      // Memory files were read in as editable; the real answer needs the resolved path and the
      // complete project_dirs_, so it is worked out here.
      if (f.kind == "memory" && f.exists) {
        f.read_only = !inside_homes_or_projects(*resolved) || within_read_only_root(*resolved, resolved_roots_);
      }
      // The position stored is the size before the push, so a fresh entry must be appended right
      // away.
      auto [it, fresh] = by_path.try_emplace(*resolved, list_.files.size());
      if (fresh) {
        f.resolved = std::move(*resolved);
        list_.files.push_back(std::move(f));
        continue;
      }
      // If AGENTS.md resolves to the same file as an earlier CLAUDE.md, the entry stays CLAUDE.md
      // and gains AGENTS.md as an alias. Read-only and shadowed carry over from any of the finds.
      AgentFile& first = list_.files[it->second];
      if (std::find(first.aliases.begin(), first.aliases.end(), f.path) == first.aliases.end()) first.aliases.push_back(f.path);
      first.read_only = first.read_only || f.read_only;
      first.shadowed = first.shadowed || f.shadowed;
      // These two scopes replace the first find's scope and provider, whichever was found first.
      if (f.scope == "plugin" || f.scope == "system") {
        first.scope = f.scope;
        first.provider = f.provider;
      }
    }
    found_.clear();
  }

  // Relies on skill.resolved, set by merge. Refused files are simply left out, without a warning.
  void add_supporting_files(AgentFile& skill) {
    const auto folder = util::parent_of(skill.path);
    const auto canonical_folder = util::parent_of(skill.resolved);
    if (!folder || !canonical_folder) return;
    WalkState state(kSupporting.entries);
    VisitWith visitor([&](const std::string& path, const std::string& known) {
      const std::string_view name = util::file_name_of(path);
      if (name.empty() || name.front() == '.' || name == "SKILL.md") return;
      if (looks_secret(util::to_lower_full(name))) return;
      const std::string_view ext = util::extension_of(path);
      for (std::string_view refused : {"key", "pem", "p12", "pfx", "env"}) {
        if (ext == refused) return;
      }
      const std::string canonical = canonical_or_resolve(path, known);
      // Drops links that lead out of the skill's own folder.
      if (canonical.empty() || !util::path_starts_with(canonical, *canonical_folder)) return;
      skill.supporting_files.push_back(util::to_valid_utf8(path));
    });
    walk_agent_dir_at(*folder, *canonical_folder, kSupporting.depth, state, list_.warnings, visitor);
  }

  void sort_results() {
    auto& files = list_.files;
    // Lower-cased names are computed once per file instead of in each comparison, and carry the
    // index of their file.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) keys.emplace_back(util::to_lower_full(files[i].name), i);
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      // Equal names fall back to the path, which gives a fixed order although std::sort is not
      // stable.
      return files[a.second].path < files[b.second].path;
    });
    std::vector<AgentFile> sorted;
    sorted.reserve(files.size());
    // Files are moved only now, since the comparison above still reads their paths.
    for (const auto& k : keys) sorted.push_back(std::move(files[k.second]));
    files = std::move(sorted);
    auto& w = list_.warnings;
    // std::unique removes only neighbouring duplicates, so the sort has to come first.
    std::sort(w.begin(), w.end());
    w.erase(std::unique(w.begin(), w.end()), w.end());
  }

  const AgentHomes& homes_;
  const bool include_;
  std::vector<std::string> cwds_;
  AgentFileList list_;
  std::vector<ResolvedRoot> resolved_roots_;
  std::string system_dir_, claude_resolved_, codex_resolved_;
  std::vector<std::string> fallback_;
  std::vector<std::string> project_dirs_;
  std::vector<std::pair<std::string, std::string>> bases_;
  // Raw finds in the order they were made, duplicates included, until merge empties it.
  std::vector<AgentFile> found_;
};

}  // namespace

// Lists the instruction files of one folder and marks those another file overrides. With
// include_missing, an empty folder still yields two entries, CLAUDE.md and AGENTS.md, with exists
// false; without it, none.
std::vector<AgentFile> instruction_files_in(const std::string& folder, std::string_view scope,
                                            const std::vector<std::string>& fallback_names, bool include_missing) {
  std::vector<AgentFile> out;
  // Looked up ahead of the loop because it shadows AGENTS.md and every fallback name as well.
  const bool has_override = is_file(util::join_path(folder, "AGENTS.override.md"));
  bool has_agents = false;
  for (const auto& [name, provider] : kInstructionNames) {
    AgentFile f = read_agent_file(util::join_path(folder, name), "memory", provider, scope, false);
    if (name == "AGENTS.md") has_agents = f.exists;
    if (!f.exists && !(include_missing && (name == "CLAUDE.md" || name == "AGENTS.md"))) continue;
    if (name == "AGENTS.md" && has_override) f.shadowed = true;
    if (name == "agent.md" || name == "AGENT.md") f.description = "Nonstandard name; not automatically loaded by Codex.";
    else if (scope == "nested") f.description = "Conditional on the agent's working directory.";
    out.push_back(std::move(f));
  }
  bool earlier = false;
  for (const auto& name : fallback_names) {
    AgentFile f = read_agent_file(util::join_path(folder, name), "memory", "codex", scope, false);
    if (!f.exists) continue;
    f.description = "Configured Codex fallback instruction name.";
    // The first fallback that exists counts only when there is neither an override nor an
    // AGENTS.md. If two exist and those are absent, the first is unshadowed and the second
    // shadowed.
    f.shadowed = has_override || has_agents || earlier;
    earlier = true;
    out.push_back(std::move(f));
  }
  const std::string dot_claude = util::join_path(folder, ".claude/CLAUDE.md");
  if (is_file(dot_claude)) out.push_back(read_agent_file(dot_claude, "memory", "claude", scope, false));
  return out;
}

AgentFileList discover_agent_files(const AgentHomes& homes, const std::vector<std::string>& cwds,
                                   bool include_project_instructions) {
  return Discovery(homes, cwds, include_project_instructions).run();
}

// The files are appended straight to the text, and the smaller rest goes through a JSON object
// that keeps its insertion order, so roots come before warnings.
std::string agent_file_list_json(const AgentFileList& list) {
  std::string out = "{\"files\":[";
  out.reserve(list.files.size() * 400);
  for (std::size_t i = 0; i < list.files.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_agent_file_json(out, list.files[i]);
  }
  util::OrderedJson rest = util::OrderedJson::object();
  // Created as an array up front, so a list without roots gives [] and not a missing field.
  rest["roots"] = util::OrderedJson::array();
  for (const auto& r : list.roots) rest["roots"].push_back(skill_root_json(r));
  rest["warnings"] = list.warnings;
  // `rest` is {"roots":...,"warnings":...}: its members follow the files.
  out += "]," + util::dump_json(rest).substr(1);
  return out;
}

}  // namespace vesk::agents
