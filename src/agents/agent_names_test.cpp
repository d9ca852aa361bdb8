/*
 * Runs tables of inputs with their expected results through the file-name rules, the Codex
 * fallback list, the two front matter readers and read_agent_file. Each table loop puts the input
 * in the failure trace, so a failing row can be found without a debugger. The last test is the one
 * that touches the disk, in a temporary folder of its own.
 */
#include "agents/agent_names.hpp"

#include <gtest/gtest.h>

#include "agents/agent_file.hpp"
#include "agents/claude_context.hpp"
#include "testing/test_app.hpp"

namespace vesk::agents {
namespace {

// The length limit is pinned from both sides: 199 bytes pass, 200 fail. The last row holds U+0085,
// a control character that UTF-8 writes as two bytes, so a check of single bytes below 0x20 would
// miss it.
TEST(ValidFileName, Cases) {
  const struct {
    std::string name;
    bool ok;
  } cases[] = {
      {"SKILL.md", true},      {"-leading-hyphen", true}, {"ünïcode.md", true},     {std::string(199, 'a'), true},
      {"", false},             {".", false},              {"..", false},            {".hidden", false},
      {"ends.", false},        {"ends ", false},          {std::string(200, 'a'), false},
      {"a/b", false},          {"a\\b", false},           {"a:b", false},           {"a*b", false},
      {"a?b", false},          {"a\"b", false},           {"a<b", false},           {"a>b", false},
      {"a|b", false},          {"tab\there", false},      {"del\x7f", false},       {"c1\xC2\x85x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(valid_file_name(c.name), c.ok);
  }
}

// Nested quotes come off in one go, and the name keeps its case although the extension and the
// credential words are matched in any case: "guide.TXT" passes unchanged, "MyToken.md" is refused
// for "token".
TEST(CodexFallbackName, Cases) {
  const struct {
    std::string raw;
    std::optional<std::string> want;
  } cases[] = {
      {" \"NOTES.md\" ", "NOTES.md"}, {"'guide.TXT'", "guide.TXT"}, {"\"'mixed.md'\"", "mixed.md"},
      {"secrets.md", std::nullopt},   {"../x.md", std::nullopt},    {"MyToken.md", std::nullopt},
      {"notes.markdown", std::nullopt}, {"\"\"", std::nullopt},     {"README", std::nullopt},
      {".md", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(codex_fallback_name(c.raw), c.want);
  }
}

// The commented-out key must not be taken for the real one, and a "#" inside quotes must survive,
// as in "odd#name.md". Refused entries drop out without ending the list, and a repeated name is
// kept twice.
TEST(CodexFallbackNames, ListSpanningLinesWithHashesInQuotes) {
  const std::string config =
      "# project_doc_fallback_filenames = [\"commented.md\"]\n"
      "model = \"x # not a comment\"\n"
      "project_doc_fallback_filenames = [ # the list\n"
      "  \"NOTES.md\",\n"
      "  'guide.TXT', \"secrets.md\", \"../x.md\",\n"
      "  \"odd#name.md\", # trailing\n"
      "  \"NOTES.md\"\n"
      "]\n";
  EXPECT_EQ(fallback_names_in(config), (std::vector<std::string>{"NOTES.md", "guide.TXT", "odd#name.md", "NOTES.md"}));
  // The escaped quote does not close the string, so the "#" after it stays. The last line gains a
  // newline that the input lacked.
  EXPECT_EQ(strip_toml_comments("a = \"\\\"#\" # c\nb = '#' # d"), "a = \"\\\"#\" \nb = '#' \n");
  EXPECT_TRUE(fallback_names_in("other = [\"a.md\"]\n").empty());
  // A plain string in place of a list gives no names.
  EXPECT_TRUE(fallback_names_in("project_doc_fallback_filenames = \"a.md\"\n").empty());
  std::string many = "project_doc_fallback_filenames = [";
  // Names f0 to f24 go in, so a cap of 20 must end at f19.
  for (int i = 0; i < 25; ++i) many += "\"f" + std::to_string(i) + ".md\",";
  many += "]";
  const auto names = fallback_names_in(many);
  ASSERT_EQ(names.size(), 20u);
  EXPECT_EQ(names.back(), "f19.md");
}

// Covers a byte order mark, CRLF endings, a missing closing fence, folded and literal blocks, and
// a repeated key, where the last value wins. A blank first line means there is no front matter. A
// value with an unknown escape such as \q is kept raw, quotes included.
TEST(SkillFrontMatter, Cases) {
  const struct {
    std::string text;
    std::map<std::string, std::string> want;
  } cases[] = {
      {"---\nname: \"pdf \\\"tools\\\"\"\ndescription: >\n  first line\n  second line\n---\nbody",
       {{"name", "pdf \"tools\""}, {"description", "first line second line"}}},
      {"\xEF\xBB\xBF--- \r\ndescription: 'quoted'\r\n---\r\n", {{"description", "quoted"}}},
      {"---\ndescription: plain\n  continued\nname: a\nname: b\n", {{"description", "plain continued"}, {"name", "b"}}},
      {"---\n  orphan continuation\nno colon here\ndescription: |-\n  kept\n---\nname: after\n", {{"description", "kept"}}},
      {"\n---\nname: late\n---\n", {}},
      {"---\ndescription: \"broken \\q\"\n", {{"description", "\"broken \\q\""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(skill_front_matter(c.text), c.want);
  }
}

// Unlike the skill reader, this one leaves backslashes alone and strips all quotes at both ends,
// so the value ending in \"" keeps just its backslash.
TEST(ContextFrontMatter, QuotesStrippedWithoutEscapes) {
  const struct {
    std::string text;
    std::map<std::string, std::string> want;
  } cases[] = {
      {"---\nname: \"pdf \\\"tools\\\"\"\ndescription: >\n  a\n  b\n---\n", {{"name", "pdf \\\"tools\\"}, {"description", "a b"}}},
      {"---\ndescription: \"'both'\"\n", {{"description", "both"}}},
      {"x\n---\nname: no\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(context_front_matter(c.text), c.want);
  }
}

TEST(ReadAgentFile, SkillDescriptionsAreCutByCharacters) {
  testing::TempDir dir;
  // With the leading "é" the description has 1500 characters. The cut leaves 1000 characters,
  // which are 1001 bytes, so counting bytes would fail here.
  const std::string long_text(1499, 'x');
  testing::write_file(dir / "pdf-tools/SKILL.md", "---\ndescription: é" + long_text + "\n---\n");
  testing::write_file(dir / "plain/SKILL.md", "no front matter");
  // At more than 5 MiB the file's own "name: other" is not used, and the entry takes its folder's
  // name.
  testing::write_file(dir / "big-folder/SKILL.md", "---\nname: other\n---\n" + std::string(5u << 20, ' '));
  auto cut = read_agent_file((dir / "pdf-tools/SKILL.md").string(), "skill", "claude", "user", false);
  EXPECT_EQ(cut.name, "pdf-tools");
  EXPECT_EQ(*cut.description, "é" + std::string(999, 'x'));
  auto plain = read_agent_file((dir / "plain/SKILL.md").string(), "skill", "claude", "user", false);
  EXPECT_EQ(plain.name, "plain");
  EXPECT_FALSE(plain.description.has_value());
  EXPECT_EQ(read_agent_file((dir / "big-folder/SKILL.md").string(), "skill", "claude", "user", false).name, "big-folder");
  auto missing = read_agent_file((dir / "none/CLAUDE.md").string(), "memory", "claude", "user", false);
  EXPECT_FALSE(missing.exists);
  EXPECT_EQ(missing.size, 0u);
  EXPECT_FALSE(missing.modified.has_value());
  EXPECT_EQ(missing.aliases, std::vector<std::string>{missing.path});
}

}  // namespace
}  // namespace vesk::agents
