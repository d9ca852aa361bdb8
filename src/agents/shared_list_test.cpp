/*
 * Checks when all_agent_sessions may hand out the list it made before and when it must make a new
 * one. The tests compare shared pointers for identity, contents for correctness and the
 * fs_counters for the file work done. AgentHomes provides the session files, and the same two
 * caches live through a whole test, so each call meets what the earlier ones left.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "agents/codex_fixture.hpp"
#include "agents/agent_listing.hpp"
#include "agents/codex_history.hpp"
#include "agents/session_fs.hpp"

namespace vesk::agents {
namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Every session as a listing with caches of its own gives them.
std::vector<core::SessionSummary> fresh_list() {
  // Empty caches hold nothing to reuse, so the result is the reference for what a filled cache
  // must answer.
  ClaudeState claude;
  CodexHistory codex;
  return list_agent_sessions(claude, codex, SIZE_MAX);
}

// Each test starts with two Claude sessions and one Codex session; the times 1000, 2000 and 3000
// fix their order.
class SharedListTest : public ::testing::Test {
 protected:
  SharedListTest() {
    a = homes.session("-w-a", "a", {agents::testing_support::user_line("first prompt")}, 1000);
    b = homes.session("-w-b", "b", {agents::testing_support::user_line("second prompt")}, 2000);
    x = homes.codex_file("sessions/2024/03/01/x.jsonl", {agents::testing_support::codex_meta("x", "/w"), agents::testing_support::codex_event("user_message", "codex")}, 3000);
    titles = homes.codex() / "session_index.jsonl";
    testing::write_file(titles, R"({"id":"x","thread_name":"Named"})" "\n");
  }
  // Declared first, so it is destroyed last, after the caches.
  AgentHomes homes;
  fs::path a, b, x, titles;
  ClaudeState claude;
  CodexHistory codex;
};

TEST_F(SharedListTest, AnUnchangedHistoryHandsOutTheSameListAndTouchesNoFile) {
  const auto first = all_agent_sessions(claude, codex);
  ASSERT_EQ(first->size(), 3u);
  // Codex session x has the latest time, 3000, so it comes first; its title is the one in the
  // index file, not its prompt.
  EXPECT_EQ((*first)[0].title, "Named");
  // Taken after the first listing, so that its own reads do not count.
  const auto opens = fs_counters().opens.load(), lists = fs_counters().lists.load(), stats = fs_counters().stats.load();
  const auto again = all_agent_sessions(claude, codex);
  EXPECT_EQ(again.get(), first.get());
  // The watch over the folders says nothing changed: nothing is listed, stat'ed or read.
  EXPECT_EQ(fs_counters().opens.load(), opens);
  EXPECT_EQ(fs_counters().lists.load(), lists);
  EXPECT_EQ(fs_counters().stats.load(), stats);
}

// The first list finds the Claude files by name alone and keeps, as what it was made from, the
// metadata their reading found: a later listing of the same files finds the same sources.
TEST_F(SharedListTest, AChangeThatLeavesTheSessionsAsTheyWereKeepsTheFirstList) {
  const auto first = all_agent_sessions(claude, codex);
  // A file is added and removed again, so the folder changes while its sessions do not.
  const auto notes = homes.projects() / "-w-a" / "notes.txt";
  testing::write_file(notes, "x");
  fs::remove(notes);
  const auto opens = fs_counters().opens.load(), lists = fs_counters().lists.load();
  EXPECT_EQ(all_agent_sessions(claude, codex).get(), first.get());
  EXPECT_GT(fs_counters().lists.load(), lists);  // the watch fired: the folders were listed again
  EXPECT_EQ(fs_counters().opens.load(), opens);
}

// The cases build on each other and their order matters: the Codex home must go before it can come
// back, and x is archived from where the fixture put it.
TEST_F(SharedListTest, EveryKindOfChangeMakesANewList) {
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"a Claude session grows", [&] { testing::write_file(a, agents::testing_support::join_lines({agents::testing_support::user_line("first prompt"), agents::testing_support::user_line("more words")})); }},
      {"a Claude session is only touched", [&] { ClaudeHome::set_mtime(b, 5000); }},
      {"a Claude session is added", [&] { homes.session("-w-c", "c", {agents::testing_support::user_line("third")}, 4000); }},
      {"a Claude session is removed", [&] { fs::remove(a); }},
      {"a project folder is removed", [&] { fs::remove_all(homes.projects() / "-w-b"); }},
      {"the Codex titles change", [&] { testing::write_file(titles, R"({"id":"x","thread_name":"Renamed now"})" "\n"); }},
      {"a Codex session is archived",
       [&] {
         fs::create_directories(homes.codex() / "archived_sessions");
         fs::rename(x, homes.codex() / "archived_sessions" / "x.jsonl");
       }},
      {"a Codex day folder is added", [&] {
         homes.codex_file("sessions/2024/03/02/y.jsonl", {agents::testing_support::codex_meta("y", "/w"), agents::testing_support::codex_event("user_message", "next")}, 6000);
       }},
      {"a project folder appears", [&] { homes.session("-w-new", "n", {agents::testing_support::user_line("new project")}, 7000); }},
      {"the Codex home goes", [&] { fs::remove_all(homes.codex()); }},
      {"the Codex home comes back", [&] { homes.codex_file("sessions/z.jsonl", {agents::testing_support::codex_meta("z", "/w"), agents::testing_support::codex_event("user_message", "z")}, 8000); }},
  };
  auto last = all_agent_sessions(claude, codex);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    const auto next = all_agent_sessions(claude, codex);
    // last still owns the old list, so its address cannot be used again and a different pointer
    // proves a new list.
    EXPECT_NE(next.get(), last.get());
    EXPECT_EQ(*next, fresh_list());
    // A second call without a change must return the new list, which shows that the change was
    // taken in once and does not force a new list on later calls.
    EXPECT_EQ(all_agent_sessions(claude, codex).get(), next.get());
    last = next;
  }
}

TEST_F(SharedListTest, AListHandedOutStaysAsItWasAfterAChange) {
  const auto before = all_agent_sessions(claude, codex);
  // A deep copy, since before shares its list with later callers and would itself show a change
  // made in place.
  const std::vector<core::SessionSummary> copy = *before;
  fs::remove(b);
  const auto after = all_agent_sessions(claude, codex);
  EXPECT_EQ(after->size(), 2u);
  EXPECT_EQ(*before, copy);
}

TEST_F(SharedListTest, AnotherHomeIsAnotherHistory) {
  // Fills both caches from the first home, so the last check fails if any of its sessions are
  // still handed out.
  const auto first = all_agent_sessions(claude, codex);
  AgentHomes other;  // points both variables at empty homes
  EXPECT_TRUE(all_agent_sessions(claude, codex)->empty());
}

}  // namespace
}  // namespace vesk::agents
