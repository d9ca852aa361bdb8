/*
 * Writes session files into a Claude home and checks what read_claude_transcript makes of them:
 * which lines become entries, how many are kept, where texts are cut and which paths are refused.
 * Each test builds a home of its own, which must exist before the read because the projects folder
 * is looked up during the call. Refusals are checked by their exact error text, which shows how
 * far the path got.
 */
#include "agents/claude_transcript.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "agents/claude_fixture.hpp"

namespace vesk::agents {
namespace {

using testing_support::assistant_line;
using testing_support::ClaudeHome;
using testing_support::tool_result_line;
using testing_support::user_line;

TEST(ClaudeTranscript, ReadsUserAssistantToolAndSummaryEntries) {
  ClaudeHome home;
  const auto path = home.session(
      "-p", "t",
      {
          user_line("hello", R"("timestamp":"2024-03-01T00:00:00Z")"),
          R"({"type":"assistant","timestamp":"2024-03-01T00:00:01Z","message":{"content":[{"type":"thinking","thinking":"x"},{"type":"text","text":"  hi  "},{"type":"text","text":"  "},{"type":"tool_use","name":"Bash","input":{"command":"ls\nwc"}},{"type":"tool_use","input":{"todos":[1,2,3]}},{"type":"tool_use","name":"X","input":{"other":1}}]}})",
          R"({"type":"assistant","message":{"content":[{"type":"thinking","thinking":"only"}]}})",
          R"({"type":"assistant","isSidechain":true,"message":{"content":[{"type":"text","text":"side"}]}})",
          tool_result_line(),
          user_line("meta", R"("isMeta":true)"),
          user_line("[Request interrupted by user]"),
          R"({"type":"summary","summary":"  Whole summary  "})",
          "garbage",
      });
  auto t = read_claude_transcript(path.string(), 500);
  ASSERT_TRUE(t.has_value()) << t.error().text();
  // One user entry, one assistant text, three tool calls and one summary. Thinking, blank text,
  // the sidechain, the tool result, the meta line, the interruption and the garbage add nothing to
  // the count.
  EXPECT_EQ(t->total, 6u);
  // The fields are role, text, tool name and time. The parts of one assistant line share its time,
  // a tool call without a name is called "Tool", and the summary has no time because its line
  // carries none.
  const std::vector<core::TranscriptEntry> want = {
      {"user", "hello", std::nullopt, 1709251200000},
      {"assistant", "hi", std::nullopt, 1709251201000},
      {"tool", "ls wc", "Bash", 1709251201000},
      {"tool", "3 to-dos", "Tool", 1709251201000},
      {"tool", "", "X", 1709251201000},
      {"summary", "  Whole summary  ", std::nullopt, std::nullopt},
  };
  EXPECT_EQ(t->entries, want);
}

TEST(ClaudeTranscript, KeepsTheLastEntriesAndCountsAll) {
  ClaudeHome home;
  std::vector<std::string> lines;
  for (int i = 0; i < 700; ++i) lines.push_back(user_line("p" + std::to_string(i)));
  const auto path = home.session("-p", "long", lines);
  auto t = read_claude_transcript(path.string(), 500);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->total, 700u);
  ASSERT_EQ(t->entries.size(), 500u);
  // 700 - 500 = 200 entries were dropped from the front, p0 to p199.
  EXPECT_EQ(t->entries.front().text, "p200");
  EXPECT_EQ(t->entries.back().text, "p699");
  EXPECT_EQ(read_claude_transcript(path.string(), 0)->entries.size(), 0u);
}

TEST(ClaudeTranscript, LongTextsAreCut) {
  ClaudeHome home;
  const auto path = home.session("-p", "cut", {user_line(std::string(9000, 'u')),
                                               R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Read","input":{"file_path":")" +
                                                   std::string(300, 'f') + R"("}}]}})"});
  auto t = read_claude_transcript(path.string(), 10);
  ASSERT_TRUE(t.has_value());
  // A message keeps 8000 of its 9000 characters and a tool's input 180 of its 300; the ellipsis
  // comes on top of the limit.
  EXPECT_EQ(t->entries[0].text, std::string(8000, 'u') + "\u2026");
  EXPECT_EQ(t->entries[1].text, std::string(180, 'f') + "\u2026");
}

TEST(ClaudeTranscript, OnlySessionFilesInsideTheProjectsFolder) {
  ClaudeHome home;
  const auto inside = home.session("-p", "ok", {user_line("q")});
  const auto side = home.session("-p", "agent-1", {user_line("q")});
  const auto outside = home.tmp() / "out.jsonl";
  // The content is a valid prompt, so the refusal can come just from where the file lies.
  testing::write_file(outside, user_line("q") + "\n");
  const auto link = home.tmp() / "link.jsonl";
  std::filesystem::create_symlink(inside, link);
  const auto escape = home.projects() / "-p" / "escape.jsonl";
  // This link has a good name and place, but it is a link, so its target is what gets checked, and
  // that lies outside.
  std::filesystem::create_symlink(outside, escape);

  EXPECT_TRUE(read_claude_transcript(link.string(), 10).has_value());  // resolves inside
  // The path with ".." parts names the existing outside file, so it gets past resolving and is
  // refused for its place. The missing file fails earlier, while being resolved, and so carries
  // the system's text.
  const struct {
    std::string path;
    std::string error;
  } refused[] = {
      {outside.string(), "That isn't a Claude session file."},
      {side.string(), "That isn't a Claude session file."},
      {escape.string(), "That isn't a Claude session file."},
      {(home.projects() / "-p" / ".." / ".." / ".." / "out.jsonl").string(), "That isn't a Claude session file."},
      {(home.projects() / "missing.jsonl").string(), "No such file or directory"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path);
    auto t = read_claude_transcript(c.path, 10);
    ASSERT_FALSE(t.has_value());
    EXPECT_EQ(t.error().text(), c.error);
  }
  const auto pipe = home.projects() / "-p" / "pipe.jsonl";
  // The pipe has a session file's name and lies in the projects folder, so it passes the path
  // checks and is refused when it is opened.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(read_claude_transcript(pipe.string(), 10).error().text(), pipe.string() + " isn't a file.");
  std::filesystem::remove_all(home.projects());
  // With the projects folder gone the file can't pass as listed, and resolving the folder is the
  // first step to fail.
  EXPECT_EQ(read_claude_transcript(inside.string(), 10).error().text(), "No such file or directory");
}

}  // namespace
}  // namespace vesk::agents
