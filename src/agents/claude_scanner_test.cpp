/*
 * Exercises the Claude session scanner on real files in a test home, then the helpers that judge
 * file names, encode project folders and find Claude's home. The fixture writes lines as a session
 * file with a fixed modified time and scans that path through a cache that lives as long as the
 * test. Since the cache answers for a path whose size and time are unchanged, tests that scan
 * several contents use different names or clear the cache between scans. The parallel test passes
 * a list of found files instead and compares results by position.
 */
#include "agents/claude_scanner.hpp"

#include <gtest/gtest.h>

#include "agents/claude_fixture.hpp"
#include "agents/claude_home.hpp"

namespace vesk::agents {
namespace {

using testing_support::assistant_line;
using testing_support::ClaudeHome;
using testing_support::tool_result_line;
using testing_support::user_line;

class ClaudeScan : public ::testing::Test {
 protected:
  // The modified time is the same for every call, so a second call with the same name and an equal
  // byte count would get the first call's result from the cache.
  std::optional<core::SessionSummary> scan(const std::vector<std::string>& lines, const std::string& name = "s1.jsonl") {
    const auto path = home.write("-work-app", name, testing_support::join_lines(lines), 1700000000000);
    return scan_claude_session(cache, path.string());
  }
  ClaudeHome home;
  SessionCache cache;
};

TEST_F(ClaudeScan, BuildsTheSummaryOfATranscript) {
  auto s = scan({
      R"({"type":"summary","summary":"old"})",
      user_line("first question", R"("cwd":"/work/app","timestamp":"2024-03-01T00:00:00Z","gitBranch":"main")"),
      assistant_line("answer"),
      tool_result_line(),
      user_line("second question", R"("gitBranch":"")"),
  });
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->provider, "claude");
  // The id is the file name without ".jsonl".
  EXPECT_EQ(s->id, "s1");
  EXPECT_EQ(s->project_dir, "-work-app");
  EXPECT_EQ(s->cwd, "/work/app");
  // This is 2024-03-01T00:00:00Z in milliseconds, taken from the first prompt's timestamp.
  EXPECT_EQ(s->started_at, 1709251200000);
  EXPECT_EQ(s->first_prompt, "first question");
  EXPECT_EQ(s->last_prompt, "second question");
  // The tool result and the assistant's answer add nothing to the count.
  EXPECT_EQ(s->prompt_count, 2u);
  EXPECT_EQ(s->git_branch, "main");  // an empty later branch does not replace it
  EXPECT_EQ(s->summary, "old");
  // With no custom title in the file, the summary becomes the title.
  EXPECT_EQ(s->title, "old");
  // The update time is the file's modified time, not a time from its lines; here it even lies
  // before started_at.
  EXPECT_EQ(s->updated_at, 1700000000000);
  EXPECT_FALSE(s->archived);
  EXPECT_EQ(s->parent_id, std::nullopt);
}

// A custom title beats a summary, a summary beats the first prompt, and the last summary in the
// file is the one that counts.
TEST_F(ClaudeScan, TitleRules) {
  const std::string long_prompt(500, 'p');
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::string title;
  } cases[] = {
      {"custom title wins", {R"({"type":"summary","summary":"S"})", R"({"type":"custom-title","customTitle":"Mine"})", user_line("q")}, "Mine"},
      {"empty custom title counts", {R"({"type":"custom-title","customTitle":"x"})", R"({"type":"custom-title","customTitle":""})", R"({"type":"summary","summary":"S"})", user_line("q")}, ""},
      {"later summary wins", {R"({"type":"summary","summary":"one"})", user_line("q"), R"({"type":"summary","summary":"two"})"}, "two"},
      {"first prompt cut at 140", {user_line(long_prompt), user_line("later")}, std::string(140, 'p') + "\u2026"},
      {"short first prompt", {user_line("  fix the build  ")}, "fix the build"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes a file of its own, so no case can be answered by an earlier one's cache
    // entry.
    auto s = scan(c.lines, std::string(c.name) + ".jsonl");
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->title, c.title);
  }
  // The stored first prompt has a longer limit than the title made from it: of 500 characters it
  // keeps 400 plus the ellipsis, the title 140 plus the ellipsis.
  auto s = scan({user_line(long_prompt)}, "long.jsonl");
  EXPECT_EQ(s->first_prompt, std::string(400, 'p') + "\u2026");
}

// A file gives no summary when none of its lines counts as something the user typed.
TEST_F(ClaudeScan, FilesWithoutAPromptAreSkipped) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
  } cases[] = {
      {"tool results only", {tool_result_line(), assistant_line("a")}},
      // The byte test looks for "tool_result" anywhere on a user line, not only as a type.
      {"tool_result elsewhere", {R"({"type":"user","message":{"content":[{"type":"text","text":"hi"}]},"x":"tool_result"})"}},
      {"meta and notices", {user_line("hi", R"("isMeta":true)"), user_line("Caveat: x"), user_line("[Request interrupted by user]")}},
      {"empty file", {}},
      {"malformed lines", {"{not json", R"({"type":"user","message":{"content":"cut)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(scan(c.lines, std::string(c.name) + ".jsonl").has_value());
  }
}

TEST_F(ClaudeScan, WorkingFolderOnlyFromTheFirstFortyCountedLines) {
  std::vector<std::string> lines;
  // These lines use up the whole budget of forty.
  for (int i = 0; i < 40; ++i) lines.push_back(R"({"type":"progress","cwd":"","x":1})");  // no timestamp: still needed
  lines.push_back(R"({"type":"progress","timestamp":"2024-03-01T00:00:00Z"})");
  lines.push_back(user_line("q"));
  // The cwd "" came first and counts as known; the timestamp line after the budget is never parsed,
  // but the user line is, and it has no timestamp.
  auto s = scan(lines);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->cwd, "");
  EXPECT_EQ(s->started_at, std::nullopt);

  std::vector<std::string> late;
  for (int i = 0; i < 40; ++i) late.push_back(R"({"type":"progress","cwd":"/a","n":1})");
  // Were this line parsed, the start would be 1709251200000, one second earlier than the value
  // expected below.
  late.push_back(R"({"type":"progress","cwd":"/b","timestamp":"2024-03-01T00:00:00Z"})");
  late.push_back(user_line("q", R"("timestamp":"2024-03-01T00:00:01Z")"));
  auto t = scan(late, "late.jsonl");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->cwd, "/a");
  EXPECT_EQ(t->started_at, 1709251201000);  // from the user line, the only one parsed after the budget
}

TEST_F(ClaudeScan, CacheFollowsTheFingerprint) {
  const auto path = home.session("-p", "c", {user_line("one")}, 1700000000000).string();
  // The first scan fills the cache; "one" and "two" have the same length, so the rewrite below
  // keeps the file's size.
  EXPECT_EQ(scan_claude_session(cache, path)->first_prompt, "one");
  // Same size and time: the cached result stands without opening the file.
  testing::write_file(path, testing_support::join_lines({user_line("two")}));
  // Writing the file moved its modified time, so it is set back to make the fingerprint equal
  // again.
  ClaudeHome::set_mtime(path, 1700000000000);
  // The count of opens is taken before the scan, because an unchanged prompt alone would not show
  // that the file stayed closed.
  const auto opens = fs_counters().opens.load();
  EXPECT_EQ(scan_claude_session(cache, path)->first_prompt, "one");
  EXPECT_EQ(fs_counters().opens.load(), opens);
  // A touch re-reads it.
  ClaudeHome::set_mtime(path, 1700000001000);
  EXPECT_EQ(scan_claude_session(cache, path)->first_prompt, "two");
  // Skipped files are cached too; a missing file is not.
  const auto empty = home.session("-p", "e", {assistant_line("a")}).string();
  EXPECT_FALSE(scan_claude_session(cache, empty).has_value());
  // The entry records that the file has no prompt, so the absence of a summary is itself a cached
  // result.
  EXPECT_TRUE(cache.contains(empty));
  EXPECT_FALSE(scan_claude_session(cache, "/nowhere/x.jsonl").has_value());
  EXPECT_FALSE(cache.contains("/nowhere/x.jsonl"));
}

TEST_F(ClaudeScan, ManyFilesReadInParallelGiveTheSameResults) {
  std::vector<FoundFile> files;
  // The filler comes before the prompt in each file, so a reader must get past 200000 bytes to
  // find it.
  const std::string filler(200000, 'f');
  for (int i = 0; i < 40; ++i) {
    const auto p = home.session("-p", "m" + std::to_string(i),
                                {assistant_line(filler), user_line("prompt " + std::to_string(i))});
    files.push_back({p.string(), *stat_path(p.string())});
  }
  // A file that was listed but has since gone: it must give an empty result without disturbing the
  // others.
  files.push_back({(home.projects() / "-p" / "gone.jsonl").string(), FileMeta{}});
  const auto results = scan_claude_sessions(cache, files);
  ASSERT_EQ(results.size(), files.size());
  // Results stand in the order of the input, whichever file is finished first.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(results[i]->first_prompt, "prompt " + std::to_string(i));
  EXPECT_FALSE(results.back().has_value());
  // The missing file has an entry here too, 41 in all, unlike the single scan of a missing path in
  // the test above.
  EXPECT_EQ(cache.size(), files.size());
}

// The reader takes 256 KiB a read: a marker may begin in one read and end in the next.
TEST_F(ClaudeScan, MarkersAcrossTheEndOfARead) {
  // This must equal the reader's own read size, or the marker no longer falls on the boundary.
  constexpr std::size_t kRead = 256 * 1024;
  const std::string summary = R"({"type":"summary","summary":"T"})";
  const std::string prompt = user_line("q");
  // The marker is 8 bytes long, so shifts 1 to 7 split it between two reads; 0 puts it wholly in
  // the second read, and 8 and 9 wholly in the first.
  for (std::size_t shift = 0; shift < 10; ++shift) {
    for (const bool summary_first : {true, false}) {
      SCOPED_TRACE(std::to_string(shift) + (summary_first ? " summary" : " prompt"));
      const std::string& across = summary_first ? summary : prompt;
      // The filler's own frame takes 8 bytes and its line feed 1. For the summary the marker is at
      // offset 1, so with shift 3 there are 262131 filler letters, the next line starts at 262140
      // and its marker at 262141, which is 3 before 262144.
      const std::size_t marker = across.find(R"("type":")");
      // The filler line and its feed end where `across` must start for its marker to begin `shift`
      // bytes before the end of the first read.
      const std::string filler = R"({"x":")" + std::string(kRead - shift - marker - 1 - 8, 'f') + R"("})";
      auto s = summary_first ? scan({filler, summary, prompt}, "m.jsonl") : scan({filler, prompt, summary}, "m.jsonl");
      ASSERT_TRUE(s.has_value());
      EXPECT_EQ(s->title, "T");
      EXPECT_EQ(s->prompt_count, 1u);
      // Each round rewrites m.jsonl with the same time, so an equal size would return the last
      // round's result without a read.
      cache.clear();
    }
  }
}

TEST(ClaudeFiles, SessionFileNames) {
  // The extension must be "jsonl" in lower case after the last dot, with a name before it. Names
  // starting with "agent-" and names that aren't valid UTF-8 are refused.
  const struct {
    const char* path;
    bool session;
  } cases[] = {
      {"/p/x/1234.jsonl", true},    {"/p/x/agent-1234.jsonl", false}, {"/p/x/session.JSONL", false},
      {"/p/x/noext", false},        {"/p/x/a.json", false},           {"/p/x/.jsonl", false},
      {"/p/x/a.b.jsonl", true},     {"/p/x/\xff.jsonl", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(is_claude_session_file(c.path), c.session);
  }
}

TEST(ClaudeFiles, ProjectFolderNames) {
  EXPECT_EQ(encode_project_dir("C:\\Work\\my app"), "C--Work-my-app");
  // A letter outside ASCII becomes one dash, not one for each of its UTF-8 bytes.
  EXPECT_EQ(encode_project_dir("/home/me/Ünï"), "-home-me--n-");
  EXPECT_EQ(encode_project_dir(" a"), "-a");
}

TEST(ClaudeFiles, HomeFromTheEnvironment) {
  const std::optional<std::string> profile = "/home/me";
  EXPECT_EQ(claude_home_from("/cfg ", profile), "/cfg ");  // used untrimmed
  // A value of blanks alone counts as unset, and so does one that isn't valid UTF-8; both fall
  // back to the profile folder.
  EXPECT_EQ(claude_home_from("   ", profile), "/home/me/.claude");
  EXPECT_EQ(claude_home_from("", profile), "/home/me/.claude");
  EXPECT_EQ(claude_home_from("\xff", profile), "/home/me/.claude");
  EXPECT_EQ(claude_home_from(nullptr, profile), "/home/me/.claude");
  EXPECT_EQ(claude_home_from(nullptr, std::nullopt), std::nullopt);
  // A slash at the end of the profile folder is not doubled in the result.
  EXPECT_EQ(claude_home_from(nullptr, std::optional<std::string>("/home/me/")), "/home/me/.claude");
  const testing::ScopedEnv config("CLAUDE_CONFIG_DIR", "/cfg/");
  EXPECT_EQ(claude_projects_dir(), "/cfg/projects");
}

}  // namespace
}  // namespace vesk::agents
