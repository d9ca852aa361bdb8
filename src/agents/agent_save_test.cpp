/*
 * Sends save and create commands as JSON to a temporary tree of agent homes and projects, then
 * checks both the replies and the files on disk. The fixture builds one example of each kind of
 * target: writable, plugin, system, linked from outside and not Markdown. Refusals are checked by
 * comparing snapshots of the whole tree, successes by reading back the written bytes. The last
 * test needs no tree and drives the write lock directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "testing/agent_files_fixture.hpp"
#include "agents/write_lock.hpp"

namespace vesk::agents {
namespace {

using testing::AgentTree;
using nlohmann::json;
namespace fs = std::filesystem;

class AgentSave : public ::testing::Test {
 protected:
  // The contents matter as much as the paths, because the tests pass them back as the text the
  // editor loaded.
  AgentSave() {
    tree.file("home/.claude/skills/mine/SKILL.md", "---\nname: mine\ndescription: Mine\n---\n");
    tree.file("home/.claude/settings.json", "{}\n");
    tree.file("home/.claude/plugins/cache/tool/skills/pdf/SKILL.md", "plugin\n");
    tree.file("home/.codex/skills/.system/sys/SKILL.md", "system\n");
    // Both fallback names make their files discoverable, but just one can be saved: "UPPER.MD"
    // counts as Markdown in spite of its case, "guide.txt" does not.
    tree.file("home/.codex/config.toml", "project_doc_fallback_filenames = [\"guide.txt\", \"UPPER.MD\"]\n");
    tree.file("home/.codex/AGENTS.md", "codex\n");
    tree.file("home/.codex/guide.txt", "guide\n");
    tree.file("home/.codex/UPPER.MD", "upper\n");
    tree.file("outside/CLAUDE.md", "outside\n");
    tree.folder("repo/.git");
    tree.folder("repo/app");
    // The link sits in the project but its target is outside, which makes the listed entry
    // read-only.
    fs::create_symlink(tree.path("outside/CLAUDE.md"), tree.path("repo/app/CLAUDE.md"));
    // A project folder inside the plugins folder: its skill root is matched, and the later check
    // for read-only places has to refuse it.
    tree.folder("home/.claude/plugins/proj");
    // A second way to the personal skills folder, for the test that saves through an alias.
    tree.link("home/.claude/skills", "alias");
  }
  // Every path below the root with its content ("<dir>" for folders, "-> x" for links).
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> out;
    // The iterator does not descend into linked folders by default, so "alias" appears as one link
    // and its contents are not listed twice.
    for (auto it = fs::recursive_directory_iterator(tree.root()); it != fs::recursive_directory_iterator(); ++it) {
      const std::string rel = fs::relative(it->path(), tree.root()).string();
      // Paths that begin with "data" are left out of the comparison.
      if (rel.starts_with("data")) continue;
      // Links are tested first because is_directory follows them and would report a linked folder
      // as "<dir>".
      if (it->is_symlink()) out[rel] = "-> " + fs::read_symlink(it->path()).string();
      else if (it->is_directory()) out[rel] = "<dir>";
      else out[rel] = testing::read_file(it->path());
    }
    return out;
  }
  // Takes a path relative to the tree root, and `expected` as JSON so that nullptr can stand for a
  // file that did not exist when loaded.
  json save(const std::string& rel, const std::string& content, json expected, std::vector<std::string> cwds = {},
            bool include = false) const {
    return {{"cmd", "agent_file_save"},
            {"args", {{"path", tree.path(rel)}, {"content", content}, {"expected", expected}, {"cwds", cwds},
                      {"includeProjectInstructions", include}}}};
  }
  // Unlike save, this takes `base` as a full path.
  json create(const std::string& base, const std::string& name, const std::string& description,
              const std::string& content = "body\n", std::vector<std::string> cwds = {}) const {
    return {{"cmd", "agent_skill_create"},
            {"args", {{"base", base}, {"name", name}, {"description", description}, {"content", content}, {"cwds", cwds}}}};
  }

  AgentTree tree;
};

// Each request breaks one rule and must return exactly that rule's sentence. The row with
// "codex\r\n" shows that the loaded text is compared byte for byte: the file holds "codex\n", and
// the line ending alone makes it a changed file.
TEST_F(AgentSave, EveryRefusalLeavesTheTreeAsItWas) {
  const std::string skills = tree.claude() + "/skills";
  // Exactly 4 MiB, so one more byte is over the limit. The create row with big.substr(10) is 10
  // bytes under it, passes the first size check and is refused once the generated front matter is
  // added.
  const std::string big(4u << 20, 'x');
  const std::string project = tree.path("repo/app");
  const struct {
    json request;
    std::string error;
  } cases[] = {
      {save("home/.claude/skills/mine/SKILL.md", big + "x", "x"), "Keep Markdown files under 4 MB."},
      {save("elsewhere/notes.md", "x", nullptr), "Only discovered skills and instruction files can be edited here."},
      {save("home/.claude/plugins/cache/tool/skills/pdf/SKILL.md", "x", "plugin\n"),
       "Plugin, system and external files are read-only. Copy this skill to personal skills first."},
      {save("home/.codex/skills/.system/sys/SKILL.md", "x", "system\n"),
       "Plugin, system and external files are read-only. Copy this skill to personal skills first."},
      {save("home/.claude/settings.json", "x", "{}\n"),
       "Plugin, system and external files are read-only. Copy this skill to personal skills first."},
      {save("repo/app/CLAUDE.md", "x", "outside\n", {project}, true),
       "Plugin, system and external files are read-only. Copy this skill to personal skills first."},
      {save("home/.codex/guide.txt", "x", "guide\n"), "Only Markdown files can be edited in Vesk."},
      {save("home/.codex/AGENTS.md", "x", nullptr), "Reload this file before saving so its original source can be checked."},
      {save("home/.codex/AGENTS.md", "x", "codex\r\n"), "This file changed in another editor. Reload it before saving."},
      {save("home/.claude/../x.md", "x", nullptr), "Use an absolute path without traversal components."},
      {create(skills, "new", "d", big + "x"), "Keep Markdown files under 4 MB."},
      {create(skills, "new", "d", big.substr(10)), "Keep Markdown files under 4 MB."},
      {create(skills, "New", "d"), "Use a skill name with lowercase letters, numbers and hyphens."},
      {create(skills, ".dot", "d"), "Use a skill name with lowercase letters, numbers and hyphens."},
      {create(skills, "a_b", "d"), "Use a skill name with lowercase letters, numbers and hyphens."},
      {create(skills, "new", std::string(4001, 'd')), "Add a description under 4000 characters."},
      {create(skills, "new", "   "), "Add a description under 4000 characters."},
      {create(tree.codex() + "/skills/.system", "new", "d"), "Choose a personal or tracked-project skill root."},
      {create(tree.path("elsewhere"), "new", "d"), "Choose a personal or tracked-project skill root."},
      {create(tree.claude() + "/plugins/proj/.claude/skills", "new", "d", "body", {tree.claude() + "/plugins/proj"}),
       "This destination is read-only."},
      {create(skills, "mine", "d"), "A skill folder with this name already exists. Choose another name."},
  };
  // Taken once before the loop, so a change left by an earlier row also fails the later ones.
  const auto before = snapshot();
  for (const auto& c : cases) {
    // The dump is cut because some requests carry about 4 MiB of content.
    SCOPED_TRACE(c.request.dump().substr(0, 300));
    const json reply = tree.invoke({c.request}).at(0);
    EXPECT_EQ(reply, json({{"err", c.error}}));
    // This also catches leftovers such as an empty skill folder, which the error reply would not
    // reveal.
    EXPECT_EQ(snapshot(), before);
  }
}

// The requests build on each other and must run in this order: the first creates the file, the
// second claims it is still absent, and the third replaces it by giving the first one's text.
TEST_F(AgentSave, SavesCreateThenReplace) {
  const std::string memory = tree.claude() + "/CLAUDE.md";
  const auto replies = tree.invoke({save("home/.claude/CLAUDE.md", "first\n", nullptr),
                                    save("home/.claude/CLAUDE.md", "again\n", nullptr),
                                    save("home/.claude/CLAUDE.md", "second\n", "first\n"),
                                    save("home/.codex/UPPER.MD", "UP\n", "upper\n")});
  // An assertion that stops the test, since the lines below read fields inside "ok".
  ASSERT_TRUE(replies[0].contains("ok")) << replies[0];
  EXPECT_EQ(replies[0]["ok"]["path"], memory);
  EXPECT_EQ(replies[0]["ok"]["exists"], true);
  // "first\n" is 6 bytes and "second\n" is 7, so the sizes show that the reply was measured after
  // the write.
  EXPECT_EQ(replies[0]["ok"]["size"], 6);
  // The fresh discovery now lists the file as existing, so the null expectation is refused first.
  EXPECT_EQ(replies[1], json({{"err", "Reload this file before saving so its original source can be checked."}}));
  EXPECT_EQ(replies[2]["ok"]["size"], 7);
  EXPECT_EQ(testing::read_file(memory), "second\n");
  EXPECT_TRUE(replies[3].contains("ok")) << replies[3];
  // The upper-case extension is accepted for writing as well as for listing.
  EXPECT_EQ(testing::read_file(tree.codex() + "/UPPER.MD"), "UP\n");
}

// The request names alias/mine/SKILL.md, while discovery lists the file under .claude/skills; they
// meet because both resolve to the same file.
TEST_F(AgentSave, SaveThroughAnAliasPathMatchesByResolvedPath) {
  const json reply = tree.call("agent_file_save", {{"path", tree.path("alias/mine/SKILL.md")},
                                                   {"content", "---\nname: mine\n---\nnew\n"},
                                                   {"expected", "---\nname: mine\ndescription: Mine\n---\n"},
                                                   {"cwds", json::array()}});
  ASSERT_TRUE(reply.contains("ok")) << reply;
  // The reply is the listed entry, with what the discovery found before the write.
  EXPECT_EQ(reply["ok"]["path"], tree.claude() + "/skills/mine/SKILL.md");
  // The new text has no description, yet the reply still carries the old one.
  EXPECT_EQ(reply["ok"]["description"], "Mine");
  EXPECT_EQ(testing::read_file(tree.claude() + "/skills/mine/SKILL.md"), "---\nname: mine\n---\nnew\n");
  // The write must go to the file behind the link and leave the link itself in place.
  EXPECT_TRUE(fs::is_symlink(tree.path("alias")));
}

// Four destinations in one batch: two in the Claude skills, one in the shared agents folder and
// one in a project, which is accepted because its folder is passed in `cwds`.
TEST_F(AgentSave, CreatesSkillsWithFrontMatter) {
  const std::string skills = tree.claude() + "/skills";
  // The longest accepted description; the refusal table uses 4001.
  const std::string description(4000, 'd');
  const auto replies = tree.invoke({create(skills, "-new-skill", "  \"Quoted\" skill  ", "body\n"),
                                    create(skills, "long", description),
                                    create(tree.path("home/.agents/skills"), "bom", "d", "\xEF\xBB\xBF---\r\nname: x\r\n---\r\n"),
                                    create(tree.path("repo/app/.claude/skills"), "proj", "d", "b", {tree.path("repo/app")})});
  ASSERT_TRUE(replies[0].contains("ok")) << replies[0];
  // The outer spaces are trimmed, the inner quotes escaped, and a blank line separates the front
  // matter from the body.
  EXPECT_EQ(testing::read_file(skills + "/-new-skill/SKILL.md"),
            "---\nname: \"-new-skill\"\ndescription: \"\\\"Quoted\\\" skill\"\n---\n\nbody\n");
  EXPECT_EQ(replies[0]["ok"]["name"], "-new-skill");
  // The reply is read back from the new file, so the escapes written above have been decoded
  // again.
  EXPECT_EQ(replies[0]["ok"]["description"], "\"Quoted\" skill");
  EXPECT_EQ(replies[0]["ok"]["scope"], "user");
  EXPECT_EQ(replies[0]["ok"]["readOnly"], false);
  EXPECT_TRUE(replies[1].contains("ok")) << replies[1];
  // Content that brings its own front matter keeps its byte order mark and CRLF endings, and gets
  // no second header.
  EXPECT_EQ(testing::read_file(tree.path("home/.agents/skills/bom/SKILL.md")), "\xEF\xBB\xBF---\r\nname: x\r\n---\r\n");
  // Provider and scope come from the root that matched the base, not from the request.
  EXPECT_EQ(replies[2]["ok"]["provider"], "agents");
  ASSERT_TRUE(replies[3].contains("ok")) << replies[3];
  EXPECT_EQ(replies[3]["ok"]["scope"], "project");
  // The constructor makes repo/app without a skills folder, so the missing parents had to be
  // created too.
  EXPECT_TRUE(fs::exists(tree.path("repo/app/.claude/skills/proj/SKILL.md")));
}

// An exception may leave a write half done, so the lock refuses later holders instead of letting
// them carry on. The refusal is an error value; take does not throw or wait here.
TEST(WriteLock, PoisonedWhenAHolderLeavesByAnException) {
  WriteLock lock;
  {
    auto held = lock.take();
    ASSERT_TRUE(held.has_value());
  }
  // The holder is a temporary that is gone once the check ends, so the next take does not find the
  // lock held.
  ASSERT_TRUE(lock.take().has_value()) << "a normal release keeps the lock usable";
  try {
    // The holder is destroyed while the exception unwinds, and that is what poisons the lock.
    auto held = lock.take();
    throw std::runtime_error("boom");
  } catch (const std::runtime_error&) {
  }
  auto after = lock.take();
  ASSERT_FALSE(after.has_value());
  EXPECT_EQ(after.error().text(), "File writing is unavailable.");
}

}  // namespace
}  // namespace vesk::agents
