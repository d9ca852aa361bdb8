/*
 * Runs the session commands through a test app against a fixture Claude home and compares the
 * replies, often byte for byte. The fixture writes three sessions in two project folders with
 * fixed modification times, and these times decide the order in every listing. Later tests add
 * sessions or rewrite one to check the caps on the limit and the reuse of cached results, the
 * latter by counting how many files are opened.
 */
#include <gtest/gtest.h>

#include "agents/claude_fixture.hpp"
#include "agents/session_fs.hpp"
#include "testing/test_app.hpp"

namespace vesk::agents {
namespace {

using testing_support::ClaudeHome;
using testing_support::user_line;

// The search resumes behind the inserted text, so a replacement that contains the searched text
// isn't replaced again. `from` must not be empty, since an empty string is found at every position
// and the loop would never end.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

class ClaudeCommands : public ::testing::Test {
 protected:
  ClaudeCommands() {
    // The folder, branch and time stand on the first line alone, and the last line has no time, so
    // the tests can tell which values are taken from where.
    home.session("-work-app", "s1",
                 {user_line("fix the build", R"("cwd":"/work/app","timestamp":"2024-03-01T00:00:00Z","gitBranch":"main")"),
                  R"({"type":"assistant","timestamp":"2024-03-01T00:00:05Z","message":{"content":[{"type":"text","text":"Done."},{"type":"tool_use","name":"Bash","input":{"command":"make"}}]}})",
                  user_line("thanks " + std::string(200, 'x'))},
                 1700000002000);
    // This session names no folder of its own and has a custom title, which must win over its
    // first prompt.
    home.session("-work-app", "s2",
                 {R"({"type":"custom-title","customTitle":"Named"})", user_line("second"),
                  testing_support::assistant_line(std::string(200, 'a'))},
                 1700000001000);
    home.session("-other", "o1",
                 {user_line("elsewhere", R"("cwd":"/other")"), testing_support::assistant_line(std::string(200, 'o'))},
                 1700000003000);
    // The app is made last, once the files it will list are in place.
    app.emplace();
  }
  // The expected text with the fixture's projects folder in place of $P.
  std::string expect(const std::string& text) const { return replace_all(text, "$P", home.projects().string()); }

  // Declared before the app, so that it is destroyed after it and the files outlive the app that
  // reads them.
  ClaudeHome home;
  std::optional<testing::TestApp> app;
};

// The folder is asked for with a trailing slash and still matches. The second session is listed
// although its `cwd` is null, as it lies in the same project folder. The whole body is compared as
// text, so the order of the keys is part of the check.
TEST_F(ClaudeCommands, SessionsOfAFolder) {
  auto r = app->call("claude_sessions", {{"cwd", "/work/app/"}});
  ASSERT_TRUE(r.ok) << r.body;
  EXPECT_EQ(r.body, expect(
      R"([{"provider":"claude","archived":false,"parentId":null,"id":"s1","file":"$P/-work-app/s1.jsonl",)"
      R"("projectDir":"-work-app","cwd":"/work/app","title":"fix the build","firstPrompt":"fix the build",)"
      R"("lastPrompt":"thanks )" + std::string(200, 'x') + R"(","summary":null,"startedAt":1709251200000,)"
      R"("updatedAt":1700000002000,"promptCount":2,"gitBranch":"main","size":)" +
      std::to_string(std::filesystem::file_size(home.projects() / "-work-app" / "s1.jsonl")) + "},"
      R"({"provider":"claude","archived":false,"parentId":null,"id":"s2","file":"$P/-work-app/s2.jsonl",)"
      R"("projectDir":"-work-app","cwd":null,"title":"Named","firstPrompt":"second","lastPrompt":"second",)"
      R"("summary":null,"startedAt":null,"updatedAt":1700000001000,"promptCount":1,"gitBranch":null,"size":)" +
      std::to_string(std::filesystem::file_size(home.projects() / "-work-app" / "s2.jsonl")) + "}]"));
  EXPECT_EQ(app->call("claude_sessions", {}).error(),
            "invalid args `cwd` for command `claude_sessions`: command claude_sessions missing required key cwd");
}

TEST_F(ClaudeCommands, StatsRecentAndOverview) {
  auto stats = app->call("claude_stats", {{"cwds", {"/work/app", "/nowhere", "/work/app"}}});
  ASSERT_TRUE(stats.ok) << stats.body;
  // Compared as parsed JSON, so key order doesn't matter here. The folder given twice appears
  // once, and an unknown one gets zeros instead of being left out.
  EXPECT_EQ(stats.json(), nlohmann::json::parse(R"({"/work/app":{"sessionCount":2,"lastActive":1700000002000},)"
                                                R"("/nowhere":{"sessionCount":0,"lastActive":0}})"));

  std::vector<std::string> ids;
  auto recent = app->call("claude_recent", {{"limit", 2u}});
  ASSERT_TRUE(recent.ok) << recent.body;
  for (const auto& s : recent.json()) ids.push_back(s["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"o1", "s1"}));
  // The same session objects as the folder listing writes.
  const auto listed = app->call("claude_sessions", {{"cwd", "/work/app"}});
  // Dropping the opening bracket and taking as many characters as the position of the first "},{"
  // gives exactly the first object, closing brace included.
  EXPECT_NE(recent.body.find(listed.body.substr(1, listed.body.find("},{") )), std::string::npos);
  // Null counts as absent, so the default of 24 applies and all three sessions fit.
  EXPECT_EQ(app->call("claude_recent", {{"limit", nullptr}}).json().size(), 3u);
  EXPECT_EQ(app->call("claude_recent", {{"limit", 0u}}).body, "[]");

  auto overview = app->call("claude_overview");
  ASSERT_TRUE(overview.ok);
  EXPECT_EQ(overview.body, replace_all(R"({"home":"$H","projects":[{"dirName":"-other","cwd":"/other","sessionCount":1,)"
                                       R"("lastActive":1700000003000},{"dirName":"-work-app","cwd":"/work/app",)"
                                       R"("sessionCount":2,"lastActive":1700000002000}]})",
                                       "$H", home.home().string()));
}

// Three transcript lines give four entries, because the assistant's text and its tool call become
// separate entries with the same time. A line without a time gives null.
TEST_F(ClaudeCommands, TranscriptWithItsLimits) {
  const std::string file = (home.projects() / "-work-app" / "s1.jsonl").string();
  auto r = app->call("claude_transcript", {{"file", file}});
  ASSERT_TRUE(r.ok) << r.body;
  EXPECT_EQ(r.body, R"({"entries":[{"role":"user","text":"fix the build","tool":null,"at":1709251200000},)"
                    R"({"role":"assistant","text":"Done.","tool":null,"at":1709251205000},)"
                    R"({"role":"tool","text":"make","tool":"Bash","at":1709251205000},)"
                    R"({"role":"user","text":"thanks )" + std::string(200, 'x') + R"(","tool":null,"at":null}],"total":4})");
  // 5 is held to 10, so all four stay.
  auto limited = app->call("claude_transcript", {{"file", file}, {"limit", 5u}});
  ASSERT_TRUE(limited.ok) << limited.body;
  EXPECT_EQ(limited.json()["entries"].size(), 4u);
  // A file that exists on many systems but isn't a Claude session is refused with a message of its
  // own, not read and returned as empty.
  EXPECT_EQ(app->call("claude_transcript", {{"file", "/etc/hostname"}}).error(), "That isn't a Claude session file.");
}

TEST_F(ClaudeCommands, RecentListsAreCapped) {
  // With the fixture's three sessions this makes 423, more than the cap of 400, so a count of 400
  // can only come from the clamp.
  for (int i = 0; i < 420; ++i) home.session("-many", "m" + std::to_string(i), {user_line("p")}, 1600000000000 + i);
  const struct {
    const char* cmd;
    nlohmann::json args;
    std::size_t count;
  } cases[] = {
      {"claude_recent", {{"limit", 1000u}}, 400}, {"claude_recent", nlohmann::json::object(), 24},
      {"agent_recent", {{"limit", 500u}}, 400},   {"agent_recent", nlohmann::json::object(), 24},
      {"agent_recent", {{"limit", 0u}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cmd) + c.args.dump());
    auto r = app->call(c.cmd, c.args);
    ASSERT_TRUE(r.ok) << r.body;
    EXPECT_EQ(r.json().size(), c.count);
  }
  // A limit of the wrong type is an error; it doesn't fall back to the default.
  EXPECT_EQ(app->call("claude_recent", {{"limit", "ten"}}).error(),
            "invalid args `limit` for command `claude_recent`: invalid type: string \"ten\", expected u64");
}

// The first round fills the caches, and the second must give the same bodies without opening a
// file. The arguments are matched to the commands by position, so both arrays must keep the same
// order.
TEST_F(ClaudeCommands, AWarmRepeatOpensNoTranscript) {
  const char* calls[] = {"claude_sessions", "claude_recent", "claude_overview", "claude_stats"};
  const nlohmann::json args[] = {{{"cwd", "/work/app"}}, {{"limit", 400u}}, nlohmann::json::object(), {{"cwds", {"/other"}}}};
  std::string cold[4];
  for (int i = 0; i < 4; ++i) cold[i] = app->call(calls[i], args[i]).body;
  // Taken after the first round, because only the difference from this point on says anything
  // about the repeat.
  const auto opens = fs_counters().opens.load();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(calls[i]);
    EXPECT_EQ(app->call(calls[i], args[i]).body, cold[i]);
  }
  EXPECT_EQ(fs_counters().opens.load(), opens);
  // A changed file is read again, and only that one.
  home.session("-work-app", "s2", {user_line("changed")}, 1700000009000);
  // The new modification time, 1700000009000, is later than that of the other session in the
  // folder, so the rewritten one moves to the front.
  auto again = app->call("claude_sessions", {{"cwd", "/work/app"}}).json();
  EXPECT_EQ(again[0]["firstPrompt"], "changed");
  // One more open in total shows that the unchanged session still came from the cache.
  EXPECT_EQ(fs_counters().opens.load(), opens + 1);
}

}  // namespace
}  // namespace vesk::agents
