/*
 * Checks which sessions recent_session_entries picks and how it words their labels. The cases
 * build summaries in memory with one helper, so no files or app are involved, and list order
 * stands for newest first.
 */
#include "app/tray_sessions.hpp"

#include <gtest/gtest.h>

namespace vesk::app {
namespace {

// An empty `cwd` argument leaves the field unset instead of storing an empty string, which is what
// lets the project folder step in.
core::SessionSummary session(std::string id, std::string cwd, std::string title = "T") {
  core::SessionSummary s;
  s.provider = "claude";
  s.id = std::move(id);
  if (!cwd.empty()) s.cwd = std::move(cwd);
  s.title = std::move(title);
  return s;
}

std::vector<std::string> ids(const std::vector<core::RecentSession>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.id);
  return out;
}

TEST(TraySessions, SkipsArchivedAndSpawnedAndTakesThree) {
  auto a = session("A", "/w/a");
  a.archived = true;
  auto b = session("B", "/w/b");
  b.parent_id = "A";
  const std::vector<core::SessionSummary> list{a, b, session("C", "/w/c"), session("D", "/w/d"), session("E", "/w/e"),
                                                 session("F", "/w/f")};
  // A and B are passed over without using a place, so C, D and E fill the three and F is left out.
  EXPECT_EQ(ids(recent_session_entries(list)), (std::vector<std::string>{"C", "D", "E"}));
}

TEST(TraySessions, AnEmptyFolderStillUsesItsPlace) {
  auto d = session("D", "");
  const std::vector<core::SessionSummary> list{session("C", "/w/c"), d, session("E", "/w/e"), session("G", "/w/g")};
  // D has neither a `cwd` nor a project folder: it uses the second place and is dropped, E takes
  // the third, and G is never reached.
  EXPECT_EQ(ids(recent_session_entries(list)), (std::vector<std::string>{"C", "E"}));
}

TEST(TraySessions, LabelsCutTitlesAtFortyEightCharacters) {
  const std::string exactly(48, 'x');
  auto codex = session("K", "/home/me/shop-app", exactly + "é");
  codex.provider = "codex";
  // The limit counts characters, not bytes: "ñ" plus 47 letters is 49 bytes in UTF-8 but 48
  // characters, so it stays whole. The other title has 49 characters and loses its "é".
  const auto entries = recent_session_entries({session("C", "/home/me/work/", "ñ" + std::string(47, 'y')), codex});
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].label, "Claude: ñ" + std::string(47, 'y') + "  ·  work");
  EXPECT_EQ(entries[1].label, "Codex: " + exactly + "…  ·  shop-app");
  EXPECT_EQ(entries[1].tool, "codex");
  EXPECT_EQ(entries[1].cwd, "/home/me/shop-app");
}

// The label names the folder's last component; trailing separators and "." parts name nothing.
TEST(TraySessions, LabelsNameTheLastComponentOfTheFolder) {
  const struct {
    const char* folder;
    const char* name;
  } cases[] = {
      {"/home/me/work", "work"},
      {"/home/me/work/", "work"},
      {"/home/me/work/.", "work"},
      {"/home/me/work/./", "work"},
      {"/home/me//work//", "work"},
      {"./app", "app"},
      {"app", "app"},
      {"/", "/"},
      {".", "."},
      {"/home/me/..", "/home/me/.."},
      {"/home/me/../", "/home/me/../"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const auto entries = recent_session_entries({session("S", c.folder)});
    ASSERT_EQ(entries.size(), 1u);
    // The separator is part of the expected ending, so a label showing the whole path
    // "/home/me/work" would not pass for "work".
    EXPECT_TRUE(entries[0].label.ends_with(std::string("  ·  ") + c.name)) << entries[0].label;
  }
}

TEST(TraySessions, ProjectDirStandsInForAMissingCwd) {
  auto s = session("P", "");
  s.project_dir = "/srv/api";
  const auto entries = recent_session_entries({s});
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].cwd, "/srv/api");
  EXPECT_TRUE(entries[0].label.ends_with("  ·  api"));
}

}  // namespace
}  // namespace vesk::app
