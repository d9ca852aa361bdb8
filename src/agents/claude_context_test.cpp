/*
 * Checks the context listing against small file trees built by AgentTree. Most tests write files,
 * ask for the context through the "claude_context" call and compare the JSON with records that the
 * fixture's entry helper builds from the same tree. The last one calls claude_context directly to
 * check how the front matter read ends and what a bad byte does.
 */
#include "agents/claude_context.hpp"

#include <gtest/gtest.h>

#include "testing/agent_files_fixture.hpp"
#include "agents/claude_home.hpp"

namespace vesk::agents {
namespace {

using testing::AgentTree;
using nlohmann::json;

// Each test gets its own fixture object and so its own tree. The files must be written before the
// expected records are built, since those take their facts from the tree.
class ClaudeContextTest : public ::testing::Test {
 protected:
  // The expected record for `rel`, a path inside the tree. A path the tree does not know is
  // expected as missing, with a null time, which is how the tests describe a CLAUDE.md that is
  // listed but absent.
  json entry(const char* kind, const char* scope, const std::string& name, const std::string& rel,
             json description = nullptr) const {
    const bool exists = tree.known(rel);
    return {{"kind", kind},         {"scope", scope},     {"name", name},
            {"path", tree.path(rel)}, {"description", description}, {"exists", exists},
            {"size", tree.size_of(rel)}, {"modified", exists ? json(testing::kFixedMtimeMs) : json(nullptr)}};
  }
  // Takes JSON rather than a string so that a null folder can be passed too.
  json context(json cwd) const {
    const json reply = tree.call("claude_context", {{"cwd", cwd}});
    EXPECT_TRUE(reply.contains("ok")) << reply;
    return reply["ok"];
  }
  AgentTree tree;
};

// Covers the whole user context at once: name fallbacks, the description limit, plugin duplicates,
// command names and the order of each list.
TEST_F(ClaudeContextTest, BlankFolderGivesTheUsersContext) {
  const std::string c = "home/.claude/";
  const std::string d400(400, 'd');
  tree.file(c + "CLAUDE.md", "user\n");
  // 401 characters, one over the limit, so the "e" gives way to an ellipsis. The next skill has
  // exactly 400 inside quotes and must come out uncut, which also shows that the quotes are not
  // counted.
  tree.file(c + "skills/b-skill/SKILL.md", "---\ndescription: " + d400 + "e\n---\n");
  tree.file(c + "skills/A-skill/SKILL.md", "---\ndescription: '" + d400 + "'\n---\n");
  // A folder without SKILL.md is not a skill and must not be listed.
  tree.file(c + "skills/not-a-skill/README.md", "x");
  // Plugins one and two hold the same name and description and count as one; three differs in its
  // description, so it stays.
  tree.file(c + "plugins/one/skills/pdf/SKILL.md", "---\ndescription: PDF\n---\n");
  tree.file(c + "plugins/two/skills/pdf/SKILL.md", "---\ndescription: PDF\n---\n");
  tree.file(c + "plugins/three/skills/pdf/SKILL.md", "---\ndescription: Other PDF\n---\n");
  // The name key must have no effect on a command, whereas the agent below takes its name from the
  // front matter.
  tree.file(c + "commands/git/commit.md", "---\ndescription: Commit it\nname: ignored\n---\n");
  tree.file(c + "commands/build.md", "plain\n");
  tree.file(c + "agents/rev.md", "---\nname: code-reviewer\n---\n");
  tree.file(c + "settings.json", "{}");
  // settings.local.json is not written, so it must not be listed. The expected config order is the
  // code's fixed one, not the alphabet's.
  tree.file(c + "keybindings.json", "[]");
  const json want = {
      {"home", tree.claude()},
      {"root", nullptr},
      {"memory", {entry("memory", "user", "CLAUDE.md", c + "CLAUDE.md")}},
      {"skills",
       {entry("skill", "user", "A-skill", c + "skills/A-skill/SKILL.md", d400),
        entry("skill", "user", "b-skill", c + "skills/b-skill/SKILL.md", d400 + "\u2026"),
        entry("skill", "plugin", "pdf", c + "plugins/one/skills/pdf/SKILL.md", "PDF"),
        entry("skill", "plugin", "pdf", c + "plugins/three/skills/pdf/SKILL.md", "Other PDF")}},
      {"commands",
       {entry("command", "user", "/build", c + "commands/build.md"),
        entry("command", "user", "/git:commit", c + "commands/git/commit.md", "Commit it")}},
      {"agents", {entry("agent", "user", "code-reviewer", c + "agents/rev.md")}},
      {"config",
       {entry("config", "user", "settings.json", c + "settings.json"),
        entry("config", "user", "keybindings.json", c + "keybindings.json")}},
  };
  json got = context("   ");
  // Plugin copies come in listing order; which of the two equal ones stays is not fixed.
  auto& skills = got["skills"];
  // Two user skills and two plugin ones. It must stop the test on failure, because the lines below
  // index into the list.
  ASSERT_EQ(skills.size(), 4u);
  if (skills[2]["path"] == tree.path(c + "plugins/two/skills/pdf/SKILL.md")) skills[2] = want["skills"][2];
  // Both plugin skills sort under "pdf", so their order follows the directory listing; ordering by
  // path makes the comparison stable.
  std::sort(skills.begin() + 2, skills.end(), [](const json& a, const json& b) { return a["path"] < b["path"]; });
  EXPECT_EQ(got, want);
  // An absent folder and an empty one must both lead to the user's context, just as the blanks
  // above do.
  EXPECT_EQ(context(nullptr), context(""));
}

// The project and local CLAUDE files must be listed although neither exists, and the other lists
// must be empty arrays rather than missing keys.
TEST_F(ClaudeContextTest, AnEmptyFolderListsItsTwoMemoryFilesAndAutoMemory) {
  tree.folder("empty");
  const std::string memory = "home/.claude/projects/" + encode_project_dir(tree.path("empty")) + "/memory/";
  tree.file(memory + "notes.md", "n");
  // Only .md files count as auto memory, so this one must stay out.
  tree.file(memory + "notes.txt", "n");
  const json want = {
      {"home", tree.claude()},
      {"root", tree.path("empty")},
      {"memory",
       {entry("memory", "project", "CLAUDE.md", "empty/CLAUDE.md"), entry("memory", "local", "CLAUDE.local.md", "empty/CLAUDE.local.md"),
        entry("memory", "auto", "notes.md", memory + "notes.md")}},
      {"skills", json::array()},
      {"commands", json::array()},
      {"agents", json::array()},
      {"config", json::array()},
  };
  EXPECT_EQ(context(tree.path("empty")), want);
}

// Checks the limits of the project walk and the names it produces.
TEST_F(ClaudeContextTest, AProjectsNestedMemoryCommandsAndSettings) {
  tree.file("p/CLAUDE.md", "top\n");
  tree.file("p/.claude/CLAUDE.md", "dot\n");
  tree.file("p/docs/CLAUDE.md", "docs\n");
  // Three folders down is the deepest level still searched; the file one level further must not
  // appear.
  tree.file("p/a/b/c/CLAUDE.md", "three down\n");
  tree.file("p/a/b/c/d/CLAUDE.md", "four down\n");
  tree.file("p/node_modules/x/CLAUDE.md", "skipped\n");
  tree.file("p/.claude/skills/s/SKILL.md", "---\nname: Shown\n---\n");
  tree.file("p/.claude/commands/review/security.md", "x");
  tree.file("elsewhere/linked.md", "x");
  // If the walk entered links, this would add a command "/linked:linked".
  tree.link("elsewhere", "p/.claude/commands/linked");
  tree.file("p/.claude/settings.local.json", "{}");
  tree.file("p/.mcp.json", "{}");
  const json got = context(tree.path("p"));
  // Fixed entries come first, then the nested ones by path: a/b/c before docs, although docs was
  // written first.
  EXPECT_EQ(got["memory"], json({entry("memory", "project", "CLAUDE.md", "p/CLAUDE.md"),
                                 entry("memory", "project", ".claude/CLAUDE.md", "p/.claude/CLAUDE.md"),
                                 entry("memory", "local", "CLAUDE.local.md", "p/CLAUDE.local.md"),
                                 entry("memory", "nested", "a/b/c/CLAUDE.md", "p/a/b/c/CLAUDE.md"),
                                 entry("memory", "nested", "docs/CLAUDE.md", "p/docs/CLAUDE.md")}));
  // The front matter's name replaces the folder name "s".
  EXPECT_EQ(got["skills"], json({entry("skill", "project", "Shown", "p/.claude/skills/s/SKILL.md")}));
  EXPECT_EQ(got["commands"], json({entry("command", "project", "/review:security", "p/.claude/commands/review/security.md")}));
  EXPECT_EQ(got["config"], json({entry("config", "project", ".claude/settings.local.json", "p/.claude/settings.local.json"),
                                 entry("config", "project", ".mcp.json", "p/.mcp.json")}));
}

TEST(ContextFrontMatterRead, TheSixteenKibReadEndsAtAWholeCharacter) {
  AgentTree tree;
  // The description's "é" straddles byte 16,384: the read keeps the text before it.
  std::string text = "---\ndescription: ";
  // The opening takes 17 bytes, so 16,366 letters fill up to 16,383. The first byte of the last
  // character is then the 16,384th and its second lies past the cap.
  text += std::string(16383 - text.size(), 'a') + "\xC3\xA9";
  tree.file("home/.claude/skills/cut/SKILL.md", text);
  // A lone E9 byte is not valid UTF-8, so the whole front matter is dropped: the skill is still
  // listed, under its folder name and without a description.
  tree.file("home/.claude/skills/bad/SKILL.md", "---\ndescription: caf\xE9\n---\n");
  const auto got = claude_context(std::nullopt, tree.claude());
  ASSERT_EQ(got.skills.size(), 2u);
  EXPECT_EQ(got.skills[0].name, "bad");
  EXPECT_FALSE(got.skills[0].description.has_value());
  // The description was read although the block has no closing "---", and was then cut to 400
  // characters like any other.
  EXPECT_EQ(got.skills[1].description, std::string(400, 'a') + "\u2026");
}

}  // namespace
}  // namespace vesk::agents
