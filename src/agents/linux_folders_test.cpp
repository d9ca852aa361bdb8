// Project folders on a Linux file system: names that differ only by case are two folders, and a
// folder reached through a link holds the sessions the agents recorded under its physical path.
#include <gtest/gtest.h>

#include <filesystem>

#include "agents/claude_home.hpp"
#include "agents/codex_fixture.hpp"
#include "testing/test_app.hpp"

namespace vesk::agents {
namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Keeps the order of the answer, so the comparisons below check how sessions are sorted as well as
// which ones are there.
std::vector<std::string> ids_of(const nlohmann::json& sessions) {
  std::vector<std::string> out;
  for (const auto& s : sessions) out.push_back(s["id"]);
  return out;
}

TEST(LinuxFolders, CaseTwinFoldersEachKeepTheirOwnSessions) {
  AgentHomes homes;
  // fs::canonical throws on a path that does not exist, so only the temporary folder goes through
  // it and the rest is appended as text. With links already resolved, the recorded folder and the
  // one asked for are the same string.
  const std::string upper = (fs::canonical(homes.tmp()) / "code" / "API").string();
  const std::string lower = (fs::canonical(homes.tmp()) / "code" / "api").string();
  // Gives a bare JSON member such as "cwd":"/tmp/x/code/api" to splice into a line. Nothing is
  // escaped, so the folder must hold no quote or backslash.
  const auto cwd = [](const std::string& f) { return R"("cwd":")" + f + R"(")"; };
  // The closing numbers 3000, 2000 and 1000 set the sessions' ages: "lower" at 2000 has to come
  // before "codex-lower" at 1000 in the merged answer.
  homes.session(encode_project_dir(upper), "upper", {agents::testing_support::user_line("in API", cwd(upper))}, 3000);
  homes.session(encode_project_dir(lower), "lower", {agents::testing_support::user_line("in api", cwd(lower))}, 2000);
  homes.codex_file("sessions/2024/03/01/rollout-l.jsonl",
                   {agents::testing_support::codex_meta("codex-lower", lower), agents::testing_support::codex_event("user_message", "codex in api")}, 1000);
  testing::TestApp app;

  EXPECT_EQ(ids_of(app.call("agent_sessions", {{"cwd", upper}}).json()), (std::vector<std::string>{"upper"}));
  // The trailing slash must not make another folder of it: the typed path is normalized to the
  // same key as the recorded one.
  EXPECT_EQ(ids_of(app.call("agent_sessions", {{"cwd", lower + "/"}}).json()),
            (std::vector<std::string>{"lower", "codex-lower"}));
  EXPECT_EQ(ids_of(app.call("claude_sessions", {{"cwd", upper}}).json()), (std::vector<std::string>{"upper"}));
  // The Codex session of the same folder stays out of the Claude listing.
  EXPECT_EQ(ids_of(app.call("claude_sessions", {{"cwd", lower}}).json()), (std::vector<std::string>{"lower"}));

  const auto stats = app.call("agent_stats", {{"cwds", {upper, lower}}}).json();
  EXPECT_EQ(stats[upper]["sessionCount"], 1);
  EXPECT_EQ(stats[lower]["sessionCount"], 2);
  const auto rows = app.call("agent_overview").json()["projects"];
  // Asserted, since the rows are indexed below. Folding case would give one row of three sessions
  // instead of two rows of one and two.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["cwd"], upper);
  EXPECT_EQ(rows[0]["sessionCount"], 1);
  EXPECT_EQ(rows[1]["cwd"], lower);
  EXPECT_EQ(rows[1]["sessionCount"], 2);
}

TEST(LinuxFolders, AProjectReachedThroughALinkHoldsItsPhysicalFoldersSessions) {
  AgentHomes homes;
  const fs::path physical = fs::canonical(homes.tmp()) / "data" / "code" / "app";
  // The folder has to exist on disk: when a typed path cannot be resolved, ProjectFolder keeps the
  // typed key alone and the physical one would never match.
  fs::create_directories(physical);
  fs::create_directories(homes.tmp() / "home");
  // The link sits in the middle of the typed path: home/code leads to data/code, and "app" below
  // it is a plain folder. Checking the last part alone for a link would miss it.
  fs::create_directory_symlink(physical.parent_path(), homes.tmp() / "home" / "code");
  const std::string typed = (homes.tmp() / "home" / "code" / "app").string();
  // Both sessions record the physical folder only, so a match on the typed key alone would find
  // neither.
  homes.session(encode_project_dir(physical.string()), "c1",
                {agents::testing_support::user_line("claude here", R"("cwd":")" + physical.string() + R"(")")}, 3000);
  homes.codex_file("sessions/2024/03/01/rollout-a.jsonl",
                   {agents::testing_support::codex_meta("x1", physical.string()), agents::testing_support::codex_event("user_message", "codex here")}, 2000);
  testing::TestApp app;

  EXPECT_EQ(ids_of(app.call("agent_sessions", {{"cwd", typed}}).json()), (std::vector<std::string>{"c1", "x1"}));
  EXPECT_EQ(ids_of(app.call("claude_sessions", {{"cwd", typed}}).json()), (std::vector<std::string>{"c1"}));
  const auto stats = app.call("agent_stats", {{"cwds", {typed}}}).json();
  EXPECT_EQ(stats[typed]["sessionCount"], 2);  // kept under the folder as typed
  // The newer of the two sessions, 3000 against 2000.
  EXPECT_EQ(stats[typed]["lastActive"], 3000);
}

// The listed file of a linked folder opens; a path that climbs out of the projects folder does not
// (its ".." parts are resolved as the system resolves them, through the links).
TEST(LinuxFolders, SessionsOfLinkedClaudeFoldersOpen) {
  for (const bool whole_projects_folder : {false, true}) {
    SCOPED_TRACE(whole_projects_folder ? "projects folder linked" : "one project folder linked");
    AgentHomes homes;
    const fs::path elsewhere = homes.tmp() / "elsewhere";
    fs::create_directories(elsewhere / "-work-app");
    testing::write_file(elsewhere / "-work-app" / "s1.jsonl",
                        agents::testing_support::join_lines({agents::testing_support::user_line("linked prompt", R"("cwd":"/work/app")"), agents::testing_support::assistant_line("answer")}));
    if (whole_projects_folder) {
      // A link cannot be made under a name that is already taken, so the real folder goes first.
      fs::remove_all(homes.projects());
      fs::create_directory_symlink(elsewhere, homes.projects());
    } else {
      fs::create_directory_symlink(elsewhere / "-work-app", homes.projects() / "-work-app");
    }
    // Holds a well-formed user line, so a refusal below is due to where the file lies and not to
    // what it holds.
    testing::write_file(homes.tmp() / "outside.jsonl", agents::testing_support::join_lines({agents::testing_support::user_line("not listed")}));
    testing::TestApp app;

    const auto listed = app.call("agent_sessions", {{"cwd", "/work/app"}}).json();
    ASSERT_EQ(listed.size(), 1u);
    const std::string file = listed[0]["file"];
    // The listing names the file by its path under the projects folder, not by the link's target,
    // and that path is what the transcript commands are given.
    EXPECT_EQ(file, (homes.projects() / "-work-app" / "s1.jsonl").string());
    for (const char* cmd : {"agent_transcript", "claude_transcript"}) {
      auto r = app.call(cmd, {{"file", file}});
      ASSERT_TRUE(r.ok) << cmd << ": " << r.body;
      EXPECT_EQ(r.json()["total"], 2);
    }
    // In both layouts -work-app leads to elsewhere/-work-app, so the first ".." gives elsewhere,
    // the second the temporary folder, and the path reaches the real outside.jsonl. Cancelling the
    // parts as text would instead name a file beside the projects folder.
    const std::string climbing = (homes.projects() / "-work-app" / ".." / ".." / "outside.jsonl").string();
    EXPECT_EQ(app.call("agent_transcript", {{"file", climbing}}).error(), "That isn't a Claude session file.");
  }
}

}  // namespace
}  // namespace vesk::agents
