/*
 * Checks the merged list of Claude and Codex sessions on real files in temporary homes, then the
 * helpers that find the Codex home and program and check session paths. The listing tests write
 * session files with chosen modification times, call the fixture's list(), and compare the order,
 * the cached entries and the warnings. Both agents' state objects live in the fixture, so a second
 * list() in a test starts from the cache the first one left. Tests that need a cold read put in
 * fresh state objects, and the open counter shows whether a list came from the cache.
 */
#include "agents/codex_history.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "agents/agent_listing.hpp"
#include "agents/codex_fixture.hpp"
#include "agents/session_fs.hpp"

namespace vesk::agents {
namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so homes, caches and warnings do not carry over
// from one test to the next.
class CodexHistoryTest : public ::testing::Test {
 protected:
  // The default limit asks for the whole history and makes two lists in a row, the second on the
  // caches the first has just filled. Counts of opened files taken around a call therefore cover
  // both lists.
  std::vector<core::SessionSummary> list(std::size_t limit = SIZE_MAX) {
    auto listed = list_agent_sessions(claude, codex, limit);
    if (limit == SIZE_MAX) {
      // The shared list of every session says the same, and leaves the same warnings.
      const auto warnings = codex.warnings;
      // This call gets the same codex object, whose warnings a list replaces, so the first list's
      // warnings were copied beforehand for the comparison below.
      EXPECT_EQ(*all_agent_sessions(claude, codex), listed);
      EXPECT_EQ(codex.warnings, warnings);
    }
    return listed;
  }
  // Writes the smallest session that gets listed with a prompt: a header line with the id, then
  // one user message. The time is in milliseconds and comes back as the summary's updated_at.
  fs::path session(const std::string& rel, const std::string& id, const std::string& prompt, long long mtime) {
    return homes.codex_file(rel, {agents::testing_support::codex_meta(id, "/w"), agents::testing_support::codex_event("user_message", prompt)}, mtime);
  }
  AgentHomes homes;
  ClaudeState claude;
  CodexHistory codex;
};

TEST_F(CodexHistoryTest, WalksBothRootsAndMergesNewestFirst) {
  session("sessions/2024/03/01/a.jsonl", "a", "first", 1000);
  const auto b = session("sessions/2024/03/02/b.jsonl", "b", "second", 3000);
  fs::create_directories(homes.codex() / "archived_sessions");
  // The copy keeps the id "b" inside it, yet both files are expected in the list: sessions are
  // told apart by path, not by id.
  fs::copy_file(b, homes.codex() / "archived_sessions" / "b.jsonl");
  // A copied file gets the current time, which would put it first by age. Setting 3000 makes a tie
  // with the original, so the order rests on the path, where "archived_sessions" sorts before
  // "sessions".
  ClaudeHome::set_mtime(homes.codex() / "archived_sessions" / "b.jsonl", 3000);
  homes.session("-w", "c1", {agents::testing_support::user_line("claude one")}, 2000);
  // Lies under a session root but lacks the .jsonl ending, so the count of four below leaves it
  // out.
  homes.codex_file("sessions/notes.txt", {"x"});

  const auto all = list();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].file, (homes.codex() / "archived_sessions" / "b.jsonl").string());  // equal times: by file bytes
  EXPECT_TRUE(all[0].archived);
  EXPECT_EQ(all[1].file, b.string());
  EXPECT_FALSE(all[1].archived);
  EXPECT_EQ(all[2].provider, "claude");
  EXPECT_EQ(all[3].id, "a");
  EXPECT_TRUE(codex.warnings.empty());
  EXPECT_EQ(list(2).size(), 2u);
}

// Past a few MiB both agents' files are read on several threads, the Codex ones joining while the
// Claude ones are read; with little Claude data the Codex side starts readers of its own.
TEST_F(CodexHistoryTest, LargeHistoriesReadOnSeveralThreadsGiveTheSameList) {
  // With 300 KiB in a file, 24 files come to about 7 MiB and 2 files to 600 KiB, which gives the
  // cases below a large and a small side.
  const std::string filler(300 * 1024, 'f');
  const struct {
    int claude_files, codex_files;
  } cases[] = {{24, 24}, {2, 24}, {24, 2}};
  // Runs on through the cases, because the files of earlier cases stay on disk: the lists hold 48,
  // then 74, then 100 sessions. It also keeps names unique and makes each new file one millisecond
  // newer than the last.
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.claude_files) + " + " + std::to_string(c.codex_files));
    for (int i = 0; i < c.claude_files; ++i, ++made)
      homes.session("-w", "c" + std::to_string(made), {agents::testing_support::assistant_line(filler), agents::testing_support::user_line("claude " + std::to_string(made))},
                    1000 + made);
    // The filler line stands between the header and the prompt. It is longer than the Codex
    // parser's 256 KiB buffer but under its 4 MiB line limit, so the reader has to get past it to
    // find the prompt.
    for (int i = 0; i < c.codex_files; ++i, ++made)
      homes.codex_file("sessions/2024/03/01/x" + std::to_string(made) + ".jsonl",
                       {agents::testing_support::codex_meta("x" + std::to_string(made), "/w"),
                        R"({"type":"event_msg","payload":{"type":"token_count","info":")" + filler + R"("}})",
                        agents::testing_support::codex_event("user_message", "codex " + std::to_string(made))},
                       1000 + made);
    const auto all = list();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(made));
    // Newest first: the file made last leads, and every prompt was read past its filler.
    for (std::size_t k = 0; k < all.size(); ++k) {
      // Turns a place in the list back into the file's number: with 48 files, place 0 is file 47
      // and place 47 is file 0.
      const int n = made - 1 - static_cast<int>(k);
      EXPECT_EQ(all[k].updated_at, 1000 + n);
      EXPECT_EQ(all[k].first_prompt, (all[k].provider == "claude" ? "claude " : "codex ") + std::to_string(n));
    }
    // Empty caches make the next case read the earlier files again too; otherwise just the new
    // ones would be read.
    claude = ClaudeState{};
    codex = CodexHistory{};
  }
}

// A list of every session finds the Claude files by name alone and looks each up as it reads it,
// where any smaller limit lists them with their metadata first: whatever a folder holds under a
// session file's name, both give the same sessions and leave the same cache, and a later list of
// every session reads only what changed.
TEST_F(CodexHistoryTest, EverySessionFoundByNameIsWhatAListingFinds) {
  const auto plain = homes.session("-w", "plain", {agents::testing_support::user_line("plain")}, 1000);
  homes.session("-w", "skipped", {agents::testing_support::assistant_line("no prompt")}, 2000);
  // The link's target lies outside the projects folder and has a time of its own, so a link's
  // cached time and size can be compared between the two ways of listing.
  const auto outside = homes.tmp() / "outside.jsonl";
  testing::write_file(outside, agents::testing_support::join_lines({agents::testing_support::user_line("linked")}));
  ClaudeHome::set_mtime(outside, 3000);
  const auto folder = homes.projects() / "-w";
  fs::create_symlink(outside, folder / "linked.jsonl");
  fs::create_symlink(folder / "nowhere", folder / "dangling.jsonl");
  fs::create_directories(folder / "folder.jsonl");
  // Opening a pipe for reading normally waits for a writer, so a reader that opened this name like
  // a plain file would hang the test.
  ASSERT_EQ(::mkfifo((folder / "pipe.jsonl").c_str(), 0600), 0);
  // The byte 0xff cannot occur in valid UTF-8, so this covers a folder whose name is not valid
  // text.
  homes.session("-w-\xff", "odd-folder", {agents::testing_support::user_line("odd")}, 4000);
  session("sessions/x.jsonl", "x", "codex", 5000);

  // Equal sizes plus every path of one cache being present in the other mean the same set of
  // paths. The ASSERT macros return from this lambda alone, so the test goes on after a failure
  // here.
  const auto same_caches = [](const SessionCache& a, const SessionCache& b) {
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [path, entry] : a) {
      SCOPED_TRACE(path);
      ASSERT_TRUE(b.contains(path));
      const auto& other = b.at(path);
      EXPECT_EQ(entry.mtime_ms, other.mtime_ms);
      EXPECT_EQ(entry.size, other.size);
      EXPECT_EQ(entry.summary, other.summary);
    }
  };
  // The run with a Codex home must come first, since the second run deletes that home.
  for (const bool with_codex : {true, false}) {
    SCOPED_TRACE(with_codex ? "with a Codex home" : "without one");
    if (!with_codex) fs::remove_all(homes.codex());
    ClaudeState listed;
    CodexHistory listed_codex;
    // One below SIZE_MAX is still far more than the sessions there are, so nothing is cut off, but
    // it counts as a limit and takes the way that lists metadata first.
    const auto most = list_agent_sessions(listed, listed_codex, SIZE_MAX - 1);
    claude = ClaudeState{};
    const auto every = list();
    EXPECT_EQ(every, most);
    same_caches(claude.sessions, listed.sessions);
    EXPECT_EQ(every.size(), with_codex ? 3u : 2u);
    EXPECT_EQ(claude.sessions.size(), 6u);  // all but the dangling link, which is left out
    // The dangling link, which a listing leaves out unopened, is tried by name: not in what follows.
    fs::remove(folder / "dangling.jsonl");
    // Taken after the lists above have filled the caches, so a later rise means a file was opened
    // again.
    const auto opens = fs_counters().opens.load();
    EXPECT_EQ(list(), every);
    EXPECT_EQ(fs_counters().opens.load(), opens);
    testing::write_file(plain, agents::testing_support::join_lines({agents::testing_support::user_line("plain"), agents::testing_support::user_line("again")}));
    // Puts the old time back after the rewrite, so the larger size is the one sign of change
    // between the cached entry and the file.
    ClaudeHome::set_mtime(plain, 1000);
    // The plain session has the oldest time, 1000, so it is last in the list: index 2 with a Codex
    // home and index 1 without.
    EXPECT_EQ(list()[every.size() - 1].prompt_count, 2u);
    // One open for the two lists that list() makes: the first reads the changed file and the
    // second finds it in the cache.
    EXPECT_EQ(fs_counters().opens.load(), opens + 1);
    // Restores the one-prompt file, and below it the dangling link, so the second run starts from
    // the same Claude folder as the first.
    testing::write_file(plain, agents::testing_support::join_lines({agents::testing_support::user_line("plain")}));
    ClaudeHome::set_mtime(plain, 1000);
    fs::create_symlink(folder / "nowhere", folder / "dangling.jsonl");
  }
}

TEST_F(CodexHistoryTest, TitlesFromTheIndex) {
  session("sessions/a.jsonl", "a", "prompt a", 1000);
  session("sessions/b.jsonl", "b", "prompt b", 2000);
  session("sessions/c.jsonl", "c", "prompt c", 3000);
  // For a repeated id the later line wins, and the malformed last line does not spoil the others.
  homes.codex_file("session_index.jsonl", {R"({"id":"a","thread_name":"Old name"})", R"({"id":"a","thread_name":"New name"})",
                                           R"({"id":5,"session_id":"b","title":"Ignored"})",
                                           R"({"session_id":"c","title":")" + std::string(250, 't') + R"("})", "{bad"});
  const auto all = list();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].title, "New name");
  EXPECT_EQ(all[1].title, "prompt b");  // "id" is present (a number), so "session_id" is not read
  // A title from the index is cut to 200 characters, while one made from the first prompt is cut
  // to 140 by the parser.
  EXPECT_EQ(all[0].title, std::string(200, 't'));
  // The cache keeps the title the parser made from the prompt; the index name appears in the
  // listed copy alone.
  EXPECT_EQ(codex.sessions.at(fs::canonical(homes.codex() / "sessions" / "a.jsonl").string()).summary->title, "prompt a");
}

TEST_F(CodexHistoryTest, LinksAndDeepFoldersAreNotFollowed) {
  const auto outside = homes.tmp() / "elsewhere";
  fs::create_directories(outside);
  testing::write_file(outside / "x.jsonl", agents::testing_support::join_lines({agents::testing_support::codex_meta("x", "/w"), agents::testing_support::codex_event("user_message", "linked")}));
  fs::create_directories(homes.codex() / "sessions");
  fs::create_directory_symlink(outside, homes.codex() / "sessions" / "link");
  // Links to a folder and to a file are tried separately, as either could bring in the outside
  // session.
  fs::create_symlink(outside / "x.jsonl", homes.codex() / "sessions" / "file-link.jsonl");
  session("sessions/1/2/3/4/5/6/ok.jsonl", "six", "six deep", 1000);
  // Six folders below the root are still walked and the seventh is not, so this pair marks the
  // exact depth limit.
  session("sessions/1/2/3/4/5/6/7/deep.jsonl", "seven", "seven deep", 1000);
  std::vector<std::string> ids;
  for (const auto& s : list()) ids.push_back(s.id);
  EXPECT_EQ(ids, std::vector<std::string>{"six"});
}

TEST_F(CodexHistoryTest, LinkedRootsGiveCanonicalPathsListedOnce) {
  // "sessions" is a link to a folder elsewhere, "archived_sessions" a link into it.
  const auto real = homes.tmp() / "real-sessions";
  fs::create_directories(real / "2024" / "old");
  testing::write_file(real / "2024" / "a.jsonl", agents::testing_support::join_lines({agents::testing_support::codex_meta("a", "/w"), agents::testing_support::codex_event("user_message", "one")}));
  testing::write_file(real / "2024" / "old" / "b.jsonl", agents::testing_support::join_lines({agents::testing_support::codex_meta("b", "/w"), agents::testing_support::codex_event("user_message", "two")}));
  fs::create_directories(homes.codex());
  fs::create_directory_symlink(real, homes.codex() / "sessions");
  // b.jsonl can now be reached through both roots, but both ways resolve to one canonical path, so
  // it is listed once.
  fs::create_directory_symlink(real / "2024" / "old", homes.codex() / "archived_sessions");
  std::vector<std::string> files;
  for (const auto& s : list()) files.push_back(s.file);
  // No times were set on these files, so their order in the list is not fixed and the paths are
  // sorted before comparing.
  std::sort(files.begin(), files.end());
  const auto canonical = fs::canonical(real).string();
  EXPECT_EQ(files, (std::vector<std::string>{canonical + "/2024/a.jsonl", canonical + "/2024/old/b.jsonl"}));
}

TEST_F(CodexHistoryTest, CacheKeepsOnlyVisitedFilesAndSkipsUnchangedOnes) {
  const auto a = session("sessions/a.jsonl", "a", "one", 1000);
  session("sessions/b.jsonl", "b", "two", 2000);
  EXPECT_EQ(list().size(), 2u);
  const auto opens = fs_counters().opens.load();
  EXPECT_EQ(list().size(), 2u);
  EXPECT_EQ(fs_counters().opens.load(), opens);  // unchanged files are not read again
  fs::remove(a);
  EXPECT_EQ(list().size(), 1u);
  // The removed file's entry leaves the cache as well, so the cache does not grow with files that
  // are gone.
  EXPECT_EQ(codex.sessions.size(), 1u);
  // A pipe named like a session neither blocks nor is listed.
  ASSERT_EQ(::mkfifo((homes.codex() / "sessions" / "pipe.jsonl").c_str(), 0600), 0);
  EXPECT_EQ(list().size(), 1u);
}

TEST_F(CodexHistoryTest, WarningsOfTheScan) {
  session("sessions/a.jsonl", "a", "one", 1000);
  fs::create_directories(homes.codex() / "session_index.jsonl");  // a folder cannot be read as the index
  const auto big = homes.codex() / "sessions" / "big.jsonl";
  testing::write_file(big, agents::testing_support::join_lines({agents::testing_support::codex_meta("big", "/w"), agents::testing_support::codex_event("user_message", "big one")}));
  // One MiB over the parser's 128 MiB read limit. Growing the file this way writes no data blocks
  // for the added part, so the test stays cheap.
  ASSERT_EQ(::truncate(big.c_str(), 129ll * 1024 * 1024), 0);  // sparse: the tail reads as zeros
  list();
  EXPECT_EQ(codex.warnings, (std::vector<std::string>{"Codex session titles could not be read.",
                                                      "Codex history read is limited to 128 MiB: " + fs::canonical(big).string()}));
}

TEST_F(CodexHistoryTest, WalkStopsAtItsBudget) {
  const auto dir = homes.codex() / "sessions" / "many";
  fs::create_directories(dir);
  // These names lack the .jsonl ending and still use up the budget: entries are charged as they
  // are met, whether or not they are sessions. Nothing is left for the archived session.
  for (int i = 0; i < 30000; ++i) testing::write_file(dir / ("f" + std::to_string(i)), "");
  session("archived_sessions/late.jsonl", "late", "late", 1000);
  EXPECT_TRUE(list().empty());
  EXPECT_EQ(codex.warnings, std::vector<std::string>{"Codex history scan reached its file limit."});
}

// Past the budget the oldest sessions are the ones left out, and the warning says how far back the
// list reaches.
TEST_F(CodexHistoryTest, PastTheBudgetTheOldestGoFirst) {
  session("sessions/2023/12/31/old-a.jsonl", "old-a", "oldest", 1000);
  session("sessions/2023/12/31/old-b.jsonl", "old-b", "older", 2000);
  session("sessions/2024/01/01/mid.jsonl", "mid", "middle", 3000);
  session("sessions/2024/01/02/new.jsonl", "new", "newest", 4000);
  // Entries charged: 2 + 1 + 2 in the year and month folders, 29,991 on 2024-01-02, 1 on 2024-01-01,
  // then 1 + 1 in 2023's folders: one unit is left for 2023-12-31.
  const auto fillers = homes.codex() / "sessions" / "2024" / "01" / "02";
  for (int i = 0; i < 29990; ++i) testing::write_file(fillers / ("f" + std::to_string(i)), "");
  std::vector<std::string> ids;
  for (const auto& s : list()) ids.push_back(s.id);
  // The last unit goes to old-b, the newer of the two files in that day's folder, and old-a is
  // dropped.
  EXPECT_EQ(ids, (std::vector<std::string>{"new", "mid", "old-b"}));
  EXPECT_EQ(codex.warnings,
            std::vector<std::string>{"Codex history scan reached its file limit: the list reaches back to 2023-12-31."});
}

TEST_F(CodexHistoryTest, NoCodexFolderGivesClaudeSessionsAndNoWarning) {
  homes.session("-w", "c1", {agents::testing_support::user_line("claude")}, 1000);
  // A leftover warning shows that a list clears old warnings even when there is no Codex folder to
  // scan.
  codex.warnings = {"earlier"};
  fs::remove_all(homes.codex());
  const auto all = list();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].provider, "claude");
  EXPECT_TRUE(codex.warnings.empty());
}

TEST(CodexHome, FromTheEnvironment) {
  const std::optional<std::string> profile = "/home/me";
  EXPECT_EQ(codex_home_from("/c", profile), "/c");
  EXPECT_EQ(codex_home_from(" ", profile), " ");  // blank is used unchanged
  EXPECT_EQ(codex_home_from("", profile), "/home/me/.codex");
  EXPECT_EQ(codex_home_from(nullptr, std::nullopt), std::nullopt);
}

TEST(CodexHome, SessionPathChecks) {
  AgentHomes homes;
  const auto ok = homes.codex_file("sessions/a.jsonl", {"{}"});
  const auto archived = homes.codex_file("archived_sessions/b.jsonl", {"{}"});
  // Inside the Codex home and with the right ending, but under neither session root, so its place
  // alone causes the refusal.
  const auto outside = homes.codex_file("other/c.jsonl", {"{}"});
  const auto text = homes.codex_file("sessions/d.txt", {"{}"});
  const std::string home = homes.codex().string();
  EXPECT_EQ(check_codex_session_path(home, ok.string()), fs::canonical(ok).string());
  EXPECT_EQ(check_codex_session_path(home, archived.string()), fs::canonical(archived).string());
  EXPECT_EQ(check_codex_session_path(home, outside.string()).error().text(), "That file is outside Codex history.");
  EXPECT_EQ(check_codex_session_path(home, text.string()).error().text(), "That isn't a Codex session file.");
  EXPECT_EQ(check_codex_session_path(home, (homes.codex() / "sessions").string()).error().text(),
            "That isn't a Codex session file.");
  // The path is also outside the home, yet the system's error is what comes back: resolving the
  // path comes before the check of its place.
  EXPECT_EQ(check_codex_session_path(home, "/nowhere.jsonl").error().text(), "No such file or directory");
}

TEST(CodexHome, FindsTheProgramInTheProfile) {
  AgentHomes homes;
  // Points PATH away from the machine's own programs, so an installed codex cannot change the
  // result.
  const testing::ScopedEnv path("PATH", (homes.tmp() / "empty-bin").string());
  EXPECT_EQ(find_codex_cli(), std::nullopt);
  const auto local = homes.tmp() / "home" / ".local" / "bin" / "codex";
  testing::write_file(local, "#!/bin/sh\n");
  EXPECT_EQ(find_codex_cli(), local.string());
}

// The result is the reverse of the flag that the set's own insert gives: false for a new path,
// true for a repeated one.
TEST(SeenPaths, TellsWhetherAPathWasThere) {
  std::unordered_set<std::string> seen;
  EXPECT_FALSE(insert_seen_path(seen, "/a"));
  EXPECT_TRUE(insert_seen_path(seen, "/a"));
}

}  // namespace
}  // namespace vesk::agents
