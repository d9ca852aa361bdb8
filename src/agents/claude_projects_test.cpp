/*
 * Builds small trees of project folders on disk, runs the folder lookups and session listings over
 * them, and compares what comes back. Session files are given explicit modified times, because
 * newest-first order and the caches depend on those times rather than on when a file was written.
 * Where work must be avoided, the evidence is a count of file opens or a path absent from the
 * cache. A cache or state object kept across several calls in a test carries results from one to
 * the next, so the order of those calls matters.
 */
#include "agents/claude_projects.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "agents/claude_fixture.hpp"
#include "agents/claude_home.hpp"
#include "agents/session_fs.hpp"

namespace vesk::agents {
namespace {

using testing_support::ClaudeHome;
using testing_support::user_line;

// Reduces paths to their last component and sorts them, so a comparison depends neither on where
// the tree lies nor on listing order.
std::vector<std::string> names(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(std::filesystem::path(p).filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ClaudeProjectDirs, MatchByNameThenByRecordedFolder) {
  ClaudeHome home;
  home.session("c--work-app", "a", {user_line("q", R"("cwd":"C:\\Other")")});
  home.session("-home-me-app", "b", {user_line("q", R"("cwd":"/home/me/app")")});
  home.session("-home-me-app-", "b2", {user_line("q", R"("cwd":"/home/me/app/")")});
  // Differs from the looked-up "/srv/café" only in the capital C, so it must stay out, while the
  // next folder matches despite its trailing slash.
  home.session("-srv-x", "c", {user_line("q", R"("cwd":"/srv/Café")")});
  home.session("-tmp-x", "d", {user_line("q", R"("cwd":"/srv/café/")")});
  home.write("-tmp-x", "not-a-folder.txt", "x");
  ProjectCwdCache cache;
  const struct {
    const char* cwd;
    std::vector<std::string> dirs;
  } cases[] = {
      {"C:\\Work\\App", {"c--work-app"}},  // ASCII case ignored; the recorded C:\Other is not looked at
      {"/home/me/app", {"-home-me-app"}},
      {"/srv/café", {"-tmp-x"}},  // no name matches: the recorded folder, exactly (Linux folders keep their case)
      {"/nowhere", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cwd);
    EXPECT_EQ(names(claude_project_dirs(cache, c.cwd)), c.dirs);
  }
}

TEST(ClaudeProjectDirs, RecordedFolderIsCachedByFolderTime) {
  ClaudeHome home;
  home.session("-x", "a", {R"({"type":"progress","cwd":"/first"})"}, 1000);
  const std::string folder = (home.projects() / "-x").string();
  // Adding a session changes the folder's own modified time, so it is pinned after the write; the
  // cached entry is keyed on it.
  ClaudeHome::set_mtime(folder, 5000);
  ProjectCwdCache cache;
  EXPECT_EQ(project_cwd(cache, folder), "/first");
  const auto opens = fs_counters().opens.load();
  EXPECT_EQ(project_cwd(cache, folder), "/first");
  // An unchanged count shows that the second answer came from the cache without opening a session.
  EXPECT_EQ(fs_counters().opens.load(), opens);
  // A newer session changes the folder's time; the newest file is read first.
  home.session("-x", "b", {R"({"type":"progress","cwd":"/second"})"}, 2000);
  ClaudeHome::set_mtime(folder, 6000);
  EXPECT_EQ(project_cwd(cache, folder), "/second");
}

// Of the four files, the 150-byte one is too small and the agent one is left out, though both are
// newer. The other two count, giving 2 and a newest time of 3000; one holds only spaces, which
// metadata cannot reveal.
TEST(ClaudeDirStats, CountsFilesOfTwoHundredBytesFromMetadata) {
  ClaudeHome home;
  home.write("-p", "small.jsonl", std::string(150, ' '), 9000);
  home.write("-p", "noprompt.jsonl", std::string(250, ' '), 3000);
  home.write("-p", "agent-1.jsonl", std::string(250, ' '), 8000);
  home.write("-p", "s.jsonl", testing_support::join_lines({user_line(std::string(300, 'q'))}), 2000);
  const auto opens = fs_counters().opens.load();
  const DirStats s = claude_dir_stats((home.projects() / "-p").string());
  EXPECT_EQ(fs_counters().opens.load(), opens);
  EXPECT_EQ(s.count, 2u);
  EXPECT_EQ(s.newest, 3000);
  EXPECT_EQ(claude_dir_stats("/nowhere").count, 0u);
}

TEST(ClaudeRecent, NewestFirstAndStopsAtTheLimit) {
  ClaudeHome home;
  home.session("-a", "old", {user_line("old")}, 1000);
  home.session("-b", "new", {user_line("new")}, 3000);
  // Holds no user prompt, so it gives no session and must not use up the limit: with a limit of 2,
  // reading passes from 3000 over 2500 to 2000.
  home.session("-a", "skip", {R"({"type":"assistant"})"}, 2500);
  home.session("-b", "mid", {user_line("mid")}, 2000);
  SessionCache cache;
  std::vector<std::string> ids;
  for (const auto& s : list_recent_claude_sessions(cache, 2)) ids.push_back(s.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"new", "mid"}));
  EXPECT_FALSE(cache.contains((home.projects() / "-a" / "old.jsonl").string()));  // never opened
  EXPECT_TRUE(list_recent_claude_sessions(cache, 0).empty());
  EXPECT_EQ(list_recent_claude_sessions(cache, 10).size(), 3u);
}

TEST(ClaudeOverview, OneRowPerFolderWithSessions) {
  ClaudeHome home;
  // The 250-character prompt lifts the file over the 200-byte minimum; the two-byte file below
  // stays under it, so its folder gets no row despite the newest time.
  home.session("-a", "s", {user_line(std::string(250, 'a'), R"("cwd":"/a")")}, 1000);
  home.session("-b", "s", {user_line(std::string(250, 'b'), R"("cwd":"/b")")}, 4000);
  home.write("-empty", "tiny.jsonl", "{}", 9000);
  ClaudeState state;
  const auto o = claude_overview_of(state, "H");
  ASSERT_EQ(o.projects.size(), 2u);
  EXPECT_EQ(o.projects[0].dir_name, "-b");
  EXPECT_EQ(o.projects[0].cwd, "/b");
  EXPECT_EQ(o.projects[1].dir_name, "-a");
  EXPECT_EQ(o.projects[1].last_active, 1000);
  // A folder whose sessions were deleted disappears.
  std::filesystem::remove(home.projects() / "-b" / "s.jsonl");
  EXPECT_EQ(claude_overview_of(state, "H").projects.size(), 1u);
  std::filesystem::remove_all(home.projects());
  const auto none = claude_overview_of(state, "H");
  EXPECT_EQ(none.home, "H");
  EXPECT_TRUE(none.projects.empty());
}

TEST(ClaudeSessions, TwoMatchingFoldersMergeNewestFirst) {
  // A Windows folder's name matches in any ASCII case; a Linux folder's only exactly.
  for (const auto& [folder, other] : {std::pair{"C:\\w\\app", "C--W-APP"}, std::pair{"/w/app", "-W-APP"}}) {
    SCOPED_TRACE(folder);
    ClaudeHome home;
    const std::string dir = encode_project_dir(folder);
    home.session(dir, "a1", {user_line("a1")}, 1000);
    home.session(other, "b1", {user_line("b1")}, 3000);
    home.session(dir, "a2", {user_line("a2")}, 2000);
    // Has the newest time of all, so it would head the list if agent files were taken as sessions.
    home.session(dir, "agent-x", {user_line("side")}, 5000);
    // A pipe named like a session would block a reader for ever; it is passed over.
    ASSERT_EQ(::mkfifo((home.projects() / dir / "pipe.jsonl").c_str(), 0600), 0);
    ClaudeState state;
    std::vector<std::string> ids;
    for (const auto& s : claude_sessions_of(state, folder)) ids.push_back(s.id);
    // The view compares text; comparing the two C strings directly would compare pointers. When
    // both folders match, times 3000, 2000 and 1000 interleave them as b1, a2, a1.
    EXPECT_EQ(ids, (std::string_view(folder) == "/w/app" ? std::vector<std::string>{"a2", "a1"}
                                                         : std::vector<std::string>{"b1", "a2", "a1"}));
  }
}

}  // namespace
}  // namespace vesk::agents
