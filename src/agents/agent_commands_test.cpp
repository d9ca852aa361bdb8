/*
 * Calls the agent commands by name through a test app and checks their replies, several of them
 * byte for byte. The fixture writes two Claude sessions, one Codex session and a Codex title index
 * into temporary homes, then starts the app over them. Tests then ask for sessions, statistics,
 * the overview and transcripts, and some change the files or the environment between calls to see
 * what the next reply makes of it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "agents/codex_fixture.hpp"
#include "agents/session_fs.hpp"
#include "testing/test_app.hpp"

namespace vesk::agents {
namespace {

using namespace testing_support;
namespace fs = std::filesystem;

class AgentCommands : public ::testing::Test {
 protected:
  AgentCommands() {
    // PATH points at a temporary bin folder, so a Codex program installed on the machine cannot
    // change the expected warnings.
    path_.emplace("PATH", (homes.tmp() / "bin").string());
    // The last argument comes back as updatedAt. With 3000 here, 500 for c2 and 2000 for x1, the
    // newest-first order is c1, x1, c2.
    claude_file = homes.session("-work-app", "c1",
                                {agents::testing_support::user_line("claude prompt", R"("cwd":"C:\\Work\\App","timestamp":"2024-03-01T00:00:00Z")"),
                                 agents::testing_support::assistant_line("claude answer")},
                                3000);
    // Has no cwd, which is why the overview expects null for this folder.
    homes.session("-loose", "c2", {agents::testing_support::user_line("no folder")}, 500);
    // The folder is spelled unlike Claude's C:\Work\App on purpose of the checks below: both
    // spellings must count as one folder.
    codex_file = homes.codex_file("sessions/2024/03/01/rollout-x.jsonl",
                                  {agents::testing_support::codex_meta("x1", "c:/work/app", {{"git", {{"branch", "dev"}}}}),
                                   agents::testing_support::codex_event("user_message", "codex prompt"), agents::testing_support::codex_response("user", "codex prompt"),
                                   agents::testing_support::codex_event("agent_message", "codex answer")},
                                  2000);
    homes.codex_file("session_index.jsonl", {R"({"id":"x1","thread_name":"Codex thread"})"});
    // Started last, once the environment and the session files are in place.
    app.emplace();
  }
  std::string canonical_codex() const { return fs::canonical(codex_file).string(); }

  // Declared first, so it is built before the constructor body needs its paths and destroyed after
  // the app that reads them.
  AgentHomes homes;
  fs::path claude_file, codex_file;
  std::optional<testing::TestApp> app;
  std::optional<testing::ScopedEnv> path_;
};

TEST_F(AgentCommands, SessionsOfAFolderFromBothAgents) {
  // Case, separators and the trailing backslash differ from one or both stored spellings, yet both
  // sessions must be found.
  auto r = app->call("agent_sessions", {{"cwd", "C:\\Work\\App\\"}});
  ASSERT_TRUE(r.ok) << r.body;
  const std::string claude_size = std::to_string(fs::file_size(claude_file));
  const std::string codex_size = std::to_string(fs::file_size(codex_file));
  // Compared as text, which also pins the field order. The start 1709251200000 is
  // 2024-03-01T00:00:00Z in milliseconds, and the Codex title comes from the index instead of the
  // prompt.
  EXPECT_EQ(r.body,
            R"([{"provider":"claude","archived":false,"parentId":null,"id":"c1","file":")" + claude_file.string() +
                R"(","projectDir":"-work-app","cwd":"C:\\Work\\App","title":"claude prompt","firstPrompt":"claude prompt",)"
                R"("lastPrompt":"claude prompt","summary":null,"startedAt":1709251200000,"updatedAt":3000,"promptCount":1,)"
                R"("gitBranch":null,"size":)" + claude_size + "},"
                R"({"provider":"codex","archived":false,"parentId":null,"id":"x1","file":")" + canonical_codex() +
                R"(","projectDir":"c:/work/app","cwd":"c:/work/app","title":"Codex thread","firstPrompt":"codex prompt",)"
                R"("lastPrompt":"codex prompt","summary":null,"startedAt":1709251200000,"updatedAt":2000,"promptCount":1,)"
                R"("gitBranch":"dev","size":)" + codex_size + "}]");
}

TEST_F(AgentCommands, RecentStatsAndOverview) {
  std::vector<std::string> ids;
  for (const auto& s : app->call("agent_recent").json()) ids.push_back(s["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"c1", "x1", "c2"}));
  EXPECT_EQ(app->call("agent_recent", {{"limit", 1u}}).json().size(), 1u);

  // Counts span both agents and lastActive is the later of 3000 and 2000. A folder without
  // sessions still gets an entry, with zeros.
  EXPECT_EQ(app->call("agent_stats", {{"cwds", {"c:/work/app", "/elsewhere"}}}).json(),
            nlohmann::json::parse(R"({"c:/work/app":{"sessionCount":2,"lastActive":3000},)"
                                  R"("/elsewhere":{"sessionCount":0,"lastActive":0}})"));

  auto overview = app->call("agent_overview");
  ASSERT_TRUE(overview.ok) << overview.body;
  // The Codex session is counted under Claude's entry for the same folder, hence two sessions
  // there and no third project.
  EXPECT_EQ(overview.body, R"({"home":")" + homes.codex().string() +
                               R"(","projects":[{"dirName":"-work-app","cwd":"C:\\Work\\App","sessionCount":2,"lastActive":3000},)"
                               R"({"dirName":"-loose","cwd":null,"sessionCount":1,"lastActive":500}],)"
                               R"("warnings":["Codex CLI was not found. Set its command in Launch settings to resume sessions."]})");
}

TEST_F(AgentCommands, WarningsComeInOrder) {
  fs::remove(homes.codex() / "session_index.jsonl");
  // A folder where the index file belongs, and below a file where the projects folder belongs,
  // make the reads fail even for root, whom permission bits would not stop.
  fs::create_directories(homes.codex() / "session_index.jsonl");
  fs::remove_all(homes.projects());
  testing::write_file(homes.projects(), "not a folder");
  const auto w = app->call("agent_overview").json()["warnings"];
  EXPECT_EQ(w, nlohmann::json::parse(R"(["Codex session titles could not be read.","Claude history could not be read.",)"
                                     R"("Codex CLI was not found. Set its command in Launch settings to resume sessions."])"));
  // With the program on PATH and no projects folder at all, no warning is left.
  fs::remove_all(homes.codex() / "session_index.jsonl");
  // Absence is not a failure: with the index and the projects folder gone, neither warning may
  // appear.
  fs::remove(homes.projects());
  testing::write_file(homes.tmp() / "bin" / "codex", "#!/bin/sh\n");
  fs::permissions(homes.tmp() / "bin" / "codex", fs::perms::owner_all);
  // The field is left out altogether when there is nothing to warn of, not sent as an empty array.
  EXPECT_FALSE(app->call("agent_overview").json().contains("warnings"));
}

TEST_F(AgentCommands, TranscriptsOfBothKinds) {
  auto codex = app->call("agent_transcript", {{"file", codex_file.string()}});
  ASSERT_TRUE(codex.ok) << codex.body;
  // The prompt is in the file twice, as an event and as a response item, but must appear once, so
  // the total is 2.
  EXPECT_EQ(codex.body, R"({"entries":[{"role":"user","text":"codex prompt","tool":null,"at":1709251201000},)"
                        R"({"role":"assistant","text":"codex answer","tool":null,"at":1709251201000}],"total":2})");
  // A limit of 0 still returns one entry, the last.
  auto last = app->call("agent_transcript", {{"file", codex_file.string()}, {"limit", 0u}}).json();
  EXPECT_EQ(last["entries"].size(), 1u);
  EXPECT_EQ(last["entries"][0]["text"], "codex answer");

  auto claude = app->call("agent_transcript", {{"file", claude_file.string()}});
  ASSERT_TRUE(claude.ok) << claude.body;
  EXPECT_EQ(claude.json()["total"], 2);

  // Lies in the Codex home but outside its sessions folder, so it must be refused.
  const auto stray = homes.codex_file("elsewhere/y.jsonl", {"{}"});
  EXPECT_EQ(app->call("agent_transcript", {{"file", stray.string()}}).error(), "That isn't a Claude session file.");
  // Leaves no usable Codex home; a Claude transcript must open regardless.
  const testing::ScopedEnv no_codex("CODEX_HOME", std::nullopt);
  const testing::ScopedEnv no_profile("HOME", (homes.tmp() / "no-profile").string());
  EXPECT_TRUE(app->call("agent_transcript", {{"file", claude_file.string()}}).ok);
}

TEST_F(AgentCommands, AWarmOverviewOpensNoSessionFile) {
  const auto cold = app->call("agent_overview").body;
  // The first overview fills the caches; from here the open counter must stand still while the
  // reply stays the same.
  const auto opens = fs_counters().opens.load();
  EXPECT_EQ(app->call("agent_overview").body, cold);
  // Nothing is read again: no transcript of either agent, nor the unchanged titles index.
  EXPECT_EQ(fs_counters().opens.load(), opens);
  // Removing the index changes what the overview sees, but even then no file may be opened.
  fs::remove(homes.codex() / "session_index.jsonl");
  const auto before = fs_counters().opens.load();
  app->call("agent_overview");
  EXPECT_EQ(fs_counters().opens.load(), before);
}

}  // namespace
}  // namespace vesk::agents
