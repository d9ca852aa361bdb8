/*
 * Runs the agent commands against a temporary tree and compares whole replies with expected JSON.
 * The fixture's constructor lays out homes, a repository and a worktree; file(), roots(), always()
 * and list() then build the expected reply from that same tree, so sizes and paths are not written
 * out twice. The tests cover the list with project instructions off and on, the order of the JSON
 * keys, and the warnings for scan limits and unreadable or absent folders.
 */
#include <gtest/gtest.h>

#include "testing/agent_files_fixture.hpp"
#include "agents/claude_home.hpp"

namespace vesk::agents {
namespace {

using testing::AgentTree;
using nlohmann::json;

// Two homes, a repository with nested instruction files and a folder linking to its parent, a worktree
// whose .git is a file, two plugin copies of a skill and an installed_plugins.json.
class AgentFilesTree : public ::testing::Test {
 protected:
  AgentFilesTree() {
    const std::string c = "home/.claude/", x = "home/.codex/";
    tree.file(c + "CLAUDE.md", "user memory\n");
    tree.file(c + "settings.json", "{}\n");
    // Covers a JSON-quoted name and a folded block: the two indented lines must come back as
    // "Personal skill".
    tree.file(c + "skills/mine/SKILL.md", "---\nname: \"Mine\"\ndescription: >\n  Personal\n  skill\n---\nbody\n");
    // Of these five only notes.txt and ref/guide.md are expected as supporting files; the hidden
    // file, the token file and the key file must be left out.
    for (const char* extra : {"notes.txt", ".hidden", "api-token.txt", "key.pem", "ref/guide.md"}) {
      tree.file(c + "skills/mine/" + extra, "x");
    }
    tree.file(c + "commands/git/commit.md", "commit\n");
    // The front matter name must not show: only skills have theirs read, so the entry is expected
    // as "reviewer.md".
    tree.file(c + "agents/reviewer.md", "---\nname: code-reviewer\n---\n");
    tree.file(c + "plugins/cache/tool/skills/pdf/SKILL.md", "---\ndescription: PDF\n---\n");
    tree.file(c + "plugins/cache/tool-copy/skills/pdf/SKILL.md", "---\ndescription: PDF\n---\n");
    tree.folder("market");
    // Makes market/tool a link to the cached plugin, so one SKILL.md can be reached by two paths.
    // The list must show it once, with the market path as an alias, while the separate tool-copy
    // keeps its own entry.
    tree.link(c + "plugins/cache/tool", "market/tool");
    // The install path adds market/tool as a plugin root of its own, which roots() expects after
    // the fixed home roots.
    tree.file(c + "plugins/installed_plugins.json",
              json({{"plugins", {{"tool@market", {{{"installPath", tree.path("market/tool")}}}}}}}).dump());
    // Auto memory is looked up by the encoded working folder, so this must use the same repo/app
    // path that `cwds` holds.
    tree.file(c + "projects/" + encode_project_dir(tree.path("repo/app")) + "/memory/notes.md", "auto\n");
    tree.file(x + "AGENTS.md", "codex user\n");
    // A "#" inside quotes belongs to the value and one outside starts a comment: "odd#x.md" must
    // survive whole while "# shared notes" is dropped. The array also spans lines and ends with a
    // comma.
    tree.file(x + "config.toml",
              "model = \"o3 # not a comment\"\n"
              "project_doc_fallback_filenames = [\n  \"NOTES.md\", # shared notes\n  \"odd#x.md\",\n]\n");
    // Lies below the user skill root as well as the system root, yet must be listed once, as a
    // read-only system skill.
    tree.file(x + "skills/.system/sys/SKILL.md", "---\nname: sys\ndescription: System\n---\n");
    // Without front matter the entry falls back to the folder's name, "helper", and a null
    // description.
    tree.file(x + "skills/helper/SKILL.md", "no front matter\n");

    // Marks repo as the project's top, so a working folder of repo/app also brings in the files
    // and skill roots of repo.
    tree.folder("repo/.git");
    tree.file("repo/AGENTS.md", "repo agents\n");
    // Makes the AGENTS.md and both fallback files of this folder shadowed; they are still listed.
    tree.file("repo/AGENTS.override.md", "override\n");
    tree.file("repo/NOTES.md", "notes\n");
    tree.file("repo/odd#x.md", "odd\n");
    tree.file("repo/.claude/settings.json", "{}\n");
    tree.file("repo/.claude/skills/proj/SKILL.md", "---\ndescription: Project skill\n---\n");
    tree.file("repo/.claude/commands/deploy.md", "deploy\n");
    tree.file("repo/app/CLAUDE.md", "app memory\n");
    tree.file("repo/app/docs/CLAUDE.md", "docs\n");
    // A link back to the parent, which a walk that followed it would enter again and again. No
    // path below docs/up is expected in the list.
    tree.link("repo/app", "repo/app/docs/up");
    tree.file("repo/app/sub/.claude/CLAUDE.md", "sub\n");
    // Sits inside a .codex folder, so the nested scan must not list it.
    tree.file("repo/app/sub/.codex/x/AGENTS.md", "not nested\n");

    // A worktree has a .git file instead of a folder; it must count as a project top just the
    // same, so wt is expected along with wt/inner.
    tree.file("wt/.git", "gitdir: /elsewhere/.git/worktrees/wt\n");
    tree.file("wt/inner/AGENTS.md", "wt inner\n");
    // The last folder is never created, which gives the warning when project instructions are on.
    cwds = {tree.path("repo/app"), tree.path("wt/inner"), tree.path("missing")};
  }

  // Builds one expected entry from tree-relative paths. A path that the tree does not know becomes
  // an entry with `exists` false and a null time, which is how absent CLAUDE.md and AGENTS.md
  // files are expected.
  json file(const char* kind, const char* scope, const char* provider, const std::string& name, const std::string& rel,
            json description = nullptr, bool read_only = false, std::vector<std::string> aliases = {},
            bool shadowed = false, std::vector<std::string> supporting = {}) const {
    const bool exists = tree.known(rel);
    // The entry's own path is always the first alias, so `aliases` names only the extra ones.
    json a = json::array({tree.path(rel)});
    for (const auto& r : aliases) a.push_back(tree.path(r));
    json s = json::array();
    for (const auto& r : supporting) s.push_back(tree.path(r));
    return {{"kind", kind},       {"scope", scope},
            {"provider", provider}, {"name", name},
            {"path", tree.path(rel)}, {"description", description},
            {"exists", exists},   {"size", tree.size_of(rel)},
            {"modified", exists ? json(testing::kFixedMtimeMs) : json(nullptr)},
            {"readOnly", read_only}, {"aliases", a},
            {"shadowed", shadowed}, {"supportingFiles", s}};
  }
  // Roots are expected even where the folder does not exist: the constructor makes no
  // .agents/skills, for instance. The seven home and plugin roots come first.
  json roots() const {
    const std::string c = tree.claude(), x = tree.codex(), h = tree.t() + "/home";
    json r = json::array({json{{"path", c + "/skills"}, {"provider", "claude"}, {"scope", "user"}, {"readOnly", false}},
                          {{"path", x + "/skills"}, {"provider", "codex"}, {"scope", "user"}, {"readOnly", false}},
                          {{"path", h + "/.agents/skills"}, {"provider", "agents"}, {"scope", "user"}, {"readOnly", false}},
                          {{"path", x + "/skills/.system"}, {"provider", "codex"}, {"scope", "system"}, {"readOnly", true}},
                          {{"path", c + "/plugins"}, {"provider", "claude"}, {"scope", "plugin"}, {"readOnly", true}},
                          {{"path", x + "/plugins"}, {"provider", "codex"}, {"scope", "plugin"}, {"readOnly", true}},
                          {{"path", tree.path("market/tool")}, {"provider", "claude"}, {"scope", "plugin"}, {"readOnly", true}}});
    // Each working folder is followed by its parents up to the project's top. Four folders with
    // three providers give 12 more roots, 19 in all; the missing folder adds none.
    for (const char* dir : {"repo/app", "repo", "wt/inner", "wt"}) {
      for (const char* provider : {"claude", "codex", "agents"}) {
        r.push_back({{"path", tree.path(dir) + "/." + provider + "/skills"},
                     {"provider", provider},
                     {"scope", "project"},
                     {"readOnly", false}});
      }
    }
    return r;
  }
  // The entries listed whether or not the switch is on, by lower-cased name then path.
  std::map<std::string, json> always() const {
    const std::string c = "home/.claude/", x = "home/.codex/";
    // The map keys are never sent; they only put the entries in the expected order, with a number
    // where names repeat. "pdf 1" is tool-copy because '-' sorts before the '/' that follows
    // "tool" in the other path.
    return {
        {"agents.md 1", file("memory", "user", "codex", "AGENTS.md", x + "AGENTS.md")},
        {"claude.md 1", file("memory", "user", "claude", "CLAUDE.md", c + "CLAUDE.md")},
        {"commit.md", file("command", "user", "claude", "commit.md", c + "commands/git/commit.md")},
        {"config.toml", file("config", "user", "codex", "config.toml", x + "config.toml", nullptr, true)},
        {"deploy.md", file("command", "project", "claude", "deploy.md", "repo/.claude/commands/deploy.md")},
        {"helper", file("skill", "user", "codex", "helper", x + "skills/helper/SKILL.md")},
        {"mine", file("skill", "user", "claude", "Mine", c + "skills/mine/SKILL.md", "Personal skill", false, {}, false,
                      {c + "skills/mine/notes.txt", c + "skills/mine/ref/guide.md"})},
        {"pdf 1", file("skill", "plugin", "claude", "pdf", c + "plugins/cache/tool-copy/skills/pdf/SKILL.md", "PDF", true)},
        {"pdf 2", file("skill", "plugin", "claude", "pdf", c + "plugins/cache/tool/skills/pdf/SKILL.md", "PDF", true,
                       {"market/tool/skills/pdf/SKILL.md"})},
        {"proj", file("skill", "project", "claude", "proj", "repo/.claude/skills/proj/SKILL.md", "Project skill")},
        {"reviewer.md", file("agent", "user", "claude", "reviewer.md", c + "agents/reviewer.md")},
        {"settings.json 1", file("config", "user", "claude", "settings.json", c + "settings.json", nullptr, true)},
        {"sys", file("skill", "system", "codex", "sys", x + "skills/.system/sys/SKILL.md", "System", true)},
    };
  }
  json list(const std::map<std::string, json>& files, json warnings) const {
    json f = json::array();
    // Iterates in key order, so comparing the arrays also checks how the reply is sorted.
    for (const auto& [key, entry] : files) f.push_back(entry);
    return {{"files", f}, {"roots", roots()}, {"warnings", warnings}};
  }

  AgentTree tree;
  std::vector<std::string> cwds;
};

// The missing working folder is passed here too, but with the switch off it must not produce a
// warning.
TEST_F(AgentFilesTree, SwitchOffListsOnlyHomesAndProjectSkillsAndCommands) {
  const json reply = tree.call("agent_files", {{"cwds", cwds}});
  // Must be an ASSERT: `reply` is const, and indexing a const json object with an absent key is
  // undefined.
  ASSERT_TRUE(reply.contains("ok")) << reply;
  EXPECT_EQ(reply["ok"], list(always(), json::array()));
}

TEST_F(AgentFilesTree, SwitchOnAddsProjectNestedAndAutoMemory) {
  const json reply = tree.call("agent_files", {{"cwds", cwds}, {"includeProjectInstructions", true}});
  ASSERT_TRUE(reply.contains("ok")) << reply;
  const std::string fallback = "Configured Codex fallback instruction name.";
  const std::string conditional = "Conditional on the agent's working directory.";
  auto files = always();
  // merge() skips keys that are already present, so the numbers must continue from those in
  // always(); a reused "agents.md 1" would silently drop the new entry.
  files.merge(std::map<std::string, json>{
      {"agents.md 2", file("memory", "project", "codex", "AGENTS.md", "repo/AGENTS.md", nullptr, false, {}, true)},
      {"agents.md 3", file("memory", "project", "codex", "AGENTS.md", "repo/app/AGENTS.md")},
      {"agents.md 4", file("memory", "project", "codex", "AGENTS.md", "wt/AGENTS.md")},
      {"agents.md 5", file("memory", "project", "codex", "AGENTS.md", "wt/inner/AGENTS.md")},
      {"agents.override.md", file("memory", "project", "codex", "AGENTS.override.md", "repo/AGENTS.override.md")},
      {"claude.md 2", file("memory", "project", "claude", "CLAUDE.md", "repo/CLAUDE.md")},
      {"claude.md 3", file("memory", "project", "claude", "CLAUDE.md", "repo/app/CLAUDE.md")},
      {"claude.md 4", file("memory", "nested", "claude", "CLAUDE.md", "repo/app/docs/CLAUDE.md", conditional)},
      {"claude.md 5", file("memory", "nested", "claude", "CLAUDE.md", "repo/app/sub/.claude/CLAUDE.md")},
      {"claude.md 6", file("memory", "project", "claude", "CLAUDE.md", "wt/CLAUDE.md")},
      {"claude.md 7", file("memory", "project", "claude", "CLAUDE.md", "wt/inner/CLAUDE.md")},
      {"notes.md 1", file("memory", "auto", "claude", "notes.md",
                          "home/.claude/projects/" + encode_project_dir(tree.path("repo/app")) + "/memory/notes.md")},
      {"notes.md 2", file("memory", "project", "codex", "NOTES.md", "repo/NOTES.md", fallback, false, {}, true)},
      {"odd#x.md", file("memory", "project", "codex", "odd#x.md", "repo/odd#x.md", fallback, false, {}, true)},
      {"settings.json 2", file("config", "project", "claude", "settings.json", "repo/.claude/settings.json", nullptr, true)},
  });
  EXPECT_EQ(reply["ok"], list(files, {"Project folder is unavailable: " + tree.path("missing")}));
}

TEST_F(AgentFilesTree, KeysComeInThePagesOrder) {
  // Works on the raw reply text, because the default json type sorts object keys and would hide a
  // wrong order. With no working folders the homes still supply a first file and a first root to
  // inspect.
  const auto lines = tree.invoke_raw({{{"cmd", "agent_files"}, {"args", {{"cwds", json::array()}}}}});
  ASSERT_EQ(lines.size(), 1u);
  // ordered_json keeps the keys in the order they have in the text.
  const auto reply = nlohmann::ordered_json::parse(lines[0])["ok"];
  std::vector<std::string> top, entry, root;
  for (const auto& [k, v] : reply.items()) top.push_back(k);
  for (const auto& [k, v] : reply["files"][0].items()) entry.push_back(k);
  for (const auto& [k, v] : reply["roots"][0].items()) root.push_back(k);
  EXPECT_EQ(top, (std::vector<std::string>{"files", "roots", "warnings"}));
  EXPECT_EQ(entry, (std::vector<std::string>{"kind", "scope", "provider", "name", "path", "description", "exists", "size",
                                             "modified", "readOnly", "aliases", "shadowed", "supportingFiles"}));
  EXPECT_EQ(root, (std::vector<std::string>{"path", "provider", "scope", "readOnly"}));
}

TEST(AgentFilesWarnings, EachWarningIsForced) {
  AgentTree tree;
  // Enough entries in one skill root to pass the scan limit.
  for (int i = 0; i < 6001; ++i) tree.file("home/.claude/skills/s" + std::to_string(i), "");
  // Opening this path as a folder fails with "Not a directory", a different case from a root that
  // is simply absent.
  tree.file("home/.agents/skills", "a file where a folder belongs");
  // Passes the limit of the nested instruction scan, which is why the call below turns project
  // instructions on.
  for (int i = 0; i < 6001; ++i) tree.file("big/f" + std::to_string(i), "");
  const json reply = tree.call("agent_files", {{"cwds", {tree.path("big"), tree.path("gone")}},
                                               {"includeProjectInstructions", true}});
  ASSERT_TRUE(reply.contains("ok")) << reply;
  // The warnings are expected in alphabetical order, not in the order in which the tree above sets
  // them up.
  EXPECT_EQ(reply["ok"]["warnings"],
            json({"Could not read " + tree.path("home/.agents/skills") + ": Not a directory",
                  "Nested instruction scan limit reached in " + tree.path("big"),
                  "Project folder is unavailable: " + tree.path("gone"),
                  "Scan limit reached in " + tree.claude() + "/skills. Some files may be missing."}));
}

}  // namespace
}  // namespace vesk::agents
