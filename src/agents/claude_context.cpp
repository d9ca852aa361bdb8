/*
 * Builds a listing of the Claude files that apply to a folder, or to the user's home when no
 * folder is given, and renders it as JSON. claude_context picks folder_context or user_context,
 * which fill the lists of one ClaudeContext through the add_ helpers, and then sorts skills,
 * commands and agents. Each listed file goes through entry for its facts; skills, commands and
 * agents also go through describe, which reads the front matter. Memory and config are not sorted
 * at the end, so the order in which they are pushed is the order the caller sees. Folders that
 * cannot be read simply add nothing.
 */
#include "agents/claude_context.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "agents/agent_file.hpp"
#include "agents/claude_home.hpp"
#include "agents/session_fs.hpp"
#include "util/json.hpp"
#include "util/path.hpp"
#include "util/unicode.hpp"

namespace vesk::agents {

namespace {

constexpr std::size_t kHeadBytes = 16384;
// Counted in characters, not bytes. The ellipsis comes on top, so a cut description has 401.
constexpr std::size_t kDescriptionChars = 400;

// Limits of one walk. `depth` is the deepest folder level entered, with the top folder as 0;
// `budget` is the number of entries, files and folders together, handled in the whole walk.
struct Walk {
  std::size_t depth;
  std::size_t budget;
};
// With depth 3, a/b/c/CLAUDE.md is found and a/b/c/d/CLAUDE.md is not.
constexpr Walk kNestedMemory{3, 6000};
constexpr Walk kPluginSkills{8, 20000};
constexpr Walk kCommandFiles{3, 2000};

// Matched against the whole name of a subfolder, at every level and in all three kinds of walk.
// The top folder's own name is not checked, so a project that itself lives in a folder called
// "build" is still walked.
constexpr std::array<std::string_view, 14> kSkipped = {".git",  "node_modules", "target", "dist",   "build",
                                                       ".venv", "venv",         "__pycache__", ".next", ".turbo",
                                                       ".cache", "vendor",      ".gradle", "bin"};

// (path, path relative to the top folder, depth of the folder holding it)
using ContextVisitor = std::function<void(const std::string&, const std::string&, std::size_t)>;

// Visits the files below `folder`, going into a subfolder as soon as it comes up in the listing.
// `budget` is shared by reference with the recursive calls, so it bounds the whole tree rather
// than one folder. The listing is read in full and the handle closed before any recursion, which
// keeps one directory open at a time however deep the walk is.
void walk(const std::string& folder, const std::string& rel, std::size_t depth, std::size_t max_depth,
          std::size_t& budget, const ContextVisitor& visit) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  struct Entry {
    std::string name;
    bool is_dir;
  };
  std::vector<Entry> entries;
  while (const dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    bool is_dir = e->d_type == DT_DIR;
    // Some file systems do not report a type, so it is looked up. lstat keeps a link to a folder
    // from counting as a folder, which could otherwise lead the walk into a loop.
    if (e->d_type == DT_UNKNOWN) {
      struct stat st{};
      is_dir = ::lstat(util::join_path(folder, e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    entries.push_back({e->d_name, is_dir});
  }
  ::closedir(dir);
  for (const auto& e : entries) {
    // A skipped folder costs one as well. Entries come in directory order, so which ones are left
    // out when the budget runs dry depends on the file system.
    if (budget == 0) return;
    --budget;
    const std::string path = util::join_path(folder, e.name);
    const std::string sub = rel.empty() ? e.name : rel + "/" + e.name;
    if (e.is_dir) {
      const bool skipped = std::find(kSkipped.begin(), kSkipped.end(), e.name) != kSkipped.end();
      if (depth < max_depth && !skipped) walk(path, sub, depth + 1, max_depth, budget, visit);
    } else {
      // Whatever is not a folder lands here, links included, so visitors filter by name.
      visit(path, sub, depth);
    }
  }
}

// Copies the budget, so each walk starts with the full amount.
void walk_folder(const std::string& folder, Walk limits, const ContextVisitor& visit) {
  std::size_t budget = limits.budget;
  walk(folder, {}, 0, limits.depth, budget, visit);
}

// Follows links, unlike the check inside the walk: a commands or plugins folder that is itself a
// link is still listed, while links below it are not entered.
bool is_dir(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the record for a file that may be missing; `exists` then tells the caller. The facts are
// looked up with the raw path, because the cleaned UTF-8 form in `f.path` may no longer name the
// file on disk.
ContextFile entry(const std::string& path, std::string_view kind, std::string_view scope, std::string name) {
  ContextFile f;
  f.kind = kind;
  f.scope = scope;
  f.name = std::move(name);
  f.path = util::to_valid_utf8(path);
  const FileFacts facts = file_facts(path);
  f.exists = facts.exists;
  f.size = facts.size;
  f.modified = facts.modified;
  return f;
}

// Gives no keys when the file cannot be opened or its head is not valid UTF-8, so callers fall
// back on the name they already have.
std::map<std::string, std::string> read_front_matter(const std::string& path) {
  auto fd = open_counted(path);
  if (!fd) return {};
  // Three bytes past the cap show whether the last character was cut.
  std::string head(kHeadBytes + 3, '\0');
  std::size_t got = 0;
  // A read may return fewer bytes than asked for, so it repeats until the buffer is full or
  // nothing more comes.
  while (got < head.size()) {
    const ssize_t n = ::read(*fd, head.data() + got, head.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(*fd);
  // Drops the zero bytes that still pad the buffer when the file is shorter than it.
  head.resize(got);
  // A character cut by the 16 KiB read is dropped, not held against the file.
  head.resize(util::utf8_floor(head, kHeadBytes));
  // The cut character is already gone, so a bad byte here is the file's own. One anywhere in the
  // head discards all the keys, even if it lies after the front matter.
  if (!util::is_valid_utf8(head)) return {};
  return context_front_matter(head);
}

// Applies a front matter: its name (unless `keep_name`) and its description, cut to 400 characters.
void describe(ContextFile& f, const std::string& path, bool keep_name) {
  auto keys = read_front_matter(path);
  // A missing or empty name leaves the one taken from the path in place.
  if (auto n = keys.find("name"); !keep_name && n != keys.end() && !n->second.empty()) f.name = n->second;
  if (auto d = keys.find("description"); d != keys.end() && !d->second.empty()) {
    // Stripping quotes can bare spaces that stood inside them, as in "' text '", hence a second
    // trim.
    std::string text = util::trim(d->second);
    if (util::char_count(text) > kDescriptionChars) text = util::cut_chars(text, kDescriptionChars) + "\u2026";
    f.description = std::move(text);
  }
}

// Looks one level down: each entry of `folder` that holds a SKILL.md is a skill, named after its
// folder unless the front matter gives a name.
void add_skills_of(const std::string& folder, std::string_view scope, std::vector<ContextFile>& out) {
  auto entries = list_dir(folder);
  if (!entries) return;
  for (const auto& e : *entries) {
    const std::string file = util::join_path(e.path, "SKILL.md");
    if (!file_facts(file).exists) continue;
    ContextFile f = entry(file, "skill", scope, util::to_valid_utf8(e.name));
    describe(f, file, false);
    out.push_back(std::move(f));
  }
}

// Lists the .md files below `folder`. A command's name comes from its path and is kept whatever
// the front matter says; an agent's may be replaced by it.
void add_commands_of(const std::string& folder, std::string_view kind, std::string_view scope,
                     std::vector<ContextFile>& out) {
  if (!is_dir(folder)) return;
  const bool command = kind == "command";
  walk_folder(folder, kCommandFiles, [&](const std::string& path, const std::string& rel, std::size_t) {
    if (util::extension_of(path) != "md") return;
    // Takes off ".md" and joins the folders with colons: git/commit.md becomes "git:commit", shown
    // as "/git:commit" for a command.
    std::string name = rel.substr(0, rel.size() - 3);
    std::replace(name.begin(), name.end(), '/', ':');
    ContextFile f = entry(path, kind, scope, command ? "/" + util::to_valid_utf8(name) : util::to_valid_utf8(name));
    describe(f, path, command);
    out.push_back(std::move(f));
  });
}

// Config files are listed only when present, unlike the main CLAUDE.md entries, which also appear
// when missing.
void add_config(const std::string& path, std::string name, std::string_view scope, std::vector<ContextFile>& out) {
  if (file_facts(path).exists) out.push_back(entry(path, "config", scope, std::move(name)));
}

// Fills the lists for a project. Memory is pushed as project, local, nested, then auto, and stays
// in that order. `home` serves only to find the auto memory; without it that part is left out.
void folder_context(const std::string& folder, const std::optional<std::string>& home, ClaudeContext& c) {
  c.memory.push_back(entry(util::join_path(folder, "CLAUDE.md"), "memory", "project", "CLAUDE.md"));
  const std::string dot_claude = util::join_path(folder, ".claude/CLAUDE.md");
  if (file_facts(dot_claude).exists) c.memory.push_back(entry(dot_claude, "memory", "project", ".claude/CLAUDE.md"));
  c.memory.push_back(entry(util::join_path(folder, "CLAUDE.local.md"), "memory", "local", "CLAUDE.local.md"));
  std::vector<ContextFile> nested;
  walk_folder(folder, kNestedMemory, [&](const std::string& path, const std::string& rel, std::size_t depth) {
    // Both exclusions avoid listing a file twice: the top CLAUDE.md has depth 0, and .claude is
    // not a skipped folder, so the walk meets .claude/CLAUDE.md again.
    if (depth == 0 || util::file_name_of(path) != "CLAUDE.md" || rel == ".claude/CLAUDE.md") return;
    nested.push_back(entry(path, "memory", "nested", util::to_valid_utf8(rel)));
  });
  // Directory order varies, so the nested files are put in order by relative path before they join
  // the list.
  std::stable_sort(nested.begin(), nested.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (auto& f : nested) c.memory.push_back(std::move(f));
  if (home) {
    const std::string memory = util::join_path(*home, "projects/" + encode_project_dir(folder) + "/memory");
    if (auto entries = list_dir(memory)) {
      for (const auto& e : *entries) {
        if (util::extension_of(e.name) == "md") c.memory.push_back(entry(e.path, "memory", "auto", util::to_valid_utf8(e.name)));
      }
    }
  }
  add_skills_of(util::join_path(folder, ".claude/skills"), "project", c.skills);
  add_commands_of(util::join_path(folder, ".claude/commands"), "command", "project", c.commands);
  add_commands_of(util::join_path(folder, ".claude/agents"), "agent", "project", c.agents);
  for (const char* name : {".claude/settings.json", ".claude/settings.local.json", ".mcp.json"}) {
    add_config(util::join_path(folder, name), name, "project", c.config);
  }
}

// Fills the lists from the Claude home. The user's own skills are pushed before the plugins', and
// the later stable sort keeps them first among equal names.
void user_context(const std::string& home, ClaudeContext& c) {
  c.memory.push_back(entry(util::join_path(home, "CLAUDE.md"), "memory", "user", "CLAUDE.md"));
  add_skills_of(util::join_path(home, "skills"), "user", c.skills);
  const std::string plugins = util::join_path(home, "plugins");
  if (is_dir(plugins)) {
    // Drops plugin skills that repeat another's name and description. The user's own skills are
    // not entered, so a plugin skill equal to one of them still shows.
    std::set<std::pair<std::string, std::optional<std::string>>> seen;
    walk_folder(plugins, kPluginSkills, [&](const std::string& path, const std::string&, std::size_t) {
      if (util::file_name_of(path) != "SKILL.md") return;
      // A view into `path` itself: one into a temporary substring would dangle.
      const std::string_view skill_folder = std::string_view(path).substr(0, path.size() - std::string_view("/SKILL.md").size());
      const auto folder = util::file_name_of(skill_folder);
      // The key needs the final name and description, so describe runs before the check. The
      // insert copies both, which leaves `f` whole for the move.
      ContextFile f = entry(path, "skill", "plugin", util::to_valid_utf8(folder));
      describe(f, path, false);
      if (seen.insert({f.name, f.description}).second) c.skills.push_back(std::move(f));
    });
  }
  add_commands_of(util::join_path(home, "commands"), "command", "user", c.commands);
  add_commands_of(util::join_path(home, "agents"), "agent", "user", c.agents);
  for (const char* name : {"settings.json", "settings.local.json", "keybindings.json"}) {
    add_config(util::join_path(home, name), name, "user", c.config);
  }
}

// Every object has the same keys in the same order; an absent description or time is written as
// null rather than left out.
util::OrderedJson files_json(const std::vector<ContextFile>& files) {
  util::OrderedJson list = util::OrderedJson::array();
  for (const auto& f : files) {
    util::OrderedJson j = util::OrderedJson::object();
    j["kind"] = f.kind;
    j["scope"] = f.scope;
    j["name"] = f.name;
    j["path"] = f.path;
    j["description"] = f.description ? util::OrderedJson(*f.description) : util::OrderedJson(nullptr);
    j["exists"] = f.exists;
    j["size"] = f.size;
    j["modified"] = f.modified ? util::OrderedJson(*f.modified) : util::OrderedJson(nullptr);
    list.push_back(std::move(j));
  }
  return list;
}

}  // namespace

// Goes line by line, with `current` as the value that indented lines extend. Text that does not
// open with "---" gives no keys; a block with no closing "---" is read to the end of the text, so
// one cut off by the size cap still yields its keys.
std::map<std::string, std::string> context_front_matter(std::string_view text) {
  std::map<std::string, std::string> keys;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t pos = 0;
  bool first = true;
  // Points into the map, whose values stay where they are when further keys are added.
  std::string* current = nullptr;
  while (pos <= text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    const std::string trimmed = util::trim(line);
    if (first) {
      if (trimmed != "---") return keys;
      first = false;
      continue;
    }
    if (trimmed == "---") break;
    // Continuations are joined with one space, after ">" and "|" alike: "a: one" followed by "
    // two" gives "one two". Those before the first key are ignored.
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      if (current == nullptr) continue;
      if (!current->empty()) current->push_back(' ');
      *current += trimmed;
      continue;
    }
    // Splits at the first colon, so "description: Use when: asked" keeps "Use when: asked" as its
    // value.
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    // A key that appears twice reuses its slot, and the later value replaces the earlier one.
    current = &keys[util::trim(line.substr(0, colon))];
    std::string value = util::trim(line.substr(colon + 1));
    // A block marker is not text itself: the value starts empty and the indented lines below fill
    // it.
    if (value == ">" || value == "|" || value == ">-" || value == "|-") {
      current->clear();
      continue;
    }
    // Double quotes go first, then single ones, each end on its own: "'x'" in double quotes gives
    // x, while "x" in single quotes keeps its double quotes.
    std::string_view v = value;
    while (!v.empty() && v.front() == '"') v.remove_prefix(1);
    while (!v.empty() && v.back() == '"') v.remove_suffix(1);
    while (!v.empty() && v.front() == '\'') v.remove_prefix(1);
    while (!v.empty() && v.back() == '\'') v.remove_suffix(1);
    *current = std::string(v);
  }
  return keys;
}

// A folder's result does not include the user's files; the two contexts are exclusive. With
// neither a folder nor a home, the lists are empty.
ClaudeContext claude_context(const std::optional<std::string>& cwd, const std::optional<std::string>& home) {
  ClaudeContext c;
  if (home) c.home = util::to_valid_utf8(*home);
  if (cwd && !util::trim(*cwd).empty()) {
    c.root = *cwd;
    folder_context(*cwd, home, c);
  } else if (home) {
    user_context(*home, c);
  }
  std::vector<std::pair<std::string, ContextFile>> keyed;
  // The lowered key is built before emplace_back moves the record, so `f.name` is still intact
  // when read.
  for (auto& f : c.skills) keyed.emplace_back(util::to_lower_full(f.name), std::move(f));
  // Skills sort without regard to case, so "A-skill" comes before "b-skill". Only the key is
  // compared, and equal keys keep the order they were pushed in.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  c.skills.clear();
  for (auto& [key, f] : keyed) c.skills.push_back(std::move(f));
  // Commands and agents compare the name as it stands, so capitals sort before small letters.
  const auto by_name = [](const ContextFile& a, const ContextFile& b) { return a.name < b.name; };
  std::stable_sort(c.commands.begin(), c.commands.end(), by_name);
  std::stable_sort(c.agents.begin(), c.agents.end(), by_name);
  return c;
}

std::string claude_context_json(const ClaudeContext& c) {
  util::OrderedJson j = util::OrderedJson::object();
  j["home"] = c.home ? util::OrderedJson(*c.home) : util::OrderedJson(nullptr);
  j["root"] = c.root ? util::OrderedJson(*c.root) : util::OrderedJson(nullptr);
  j["memory"] = files_json(c.memory);
  j["skills"] = files_json(c.skills);
  j["commands"] = files_json(c.commands);
  j["agents"] = files_json(c.agents);
  j["config"] = files_json(c.config);
  return util::dump_json(j);
}

}  // namespace vesk::agents
