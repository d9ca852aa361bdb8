/*
 * Compares the session index refresh with a plain reference version of the same work, then checks
 * project path filtering and session text extraction on small inputs. For the comparison, two
 * databases get the same random session lists, one through each version, and their tables must
 * read the same after every round. The rounds build on each other, so the state the refresh
 * remembers between calls is tested along with its writes.
 */
#include "search/session_index.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "agents/claude_fixture.hpp"
#include "core/db.hpp"
#include "search/claude_session_text.hpp"
#include "store/schema.hpp"
#include "testing/test_app.hpp"
#include "util/unicode.hpp"

namespace vesk::search {
namespace {

// The file and id follow from n, so the same n in a later round is the same session. Time, size
// and title are what the refresh compares to find changes.
core::SessionSummary listed(int n, std::int64_t mtime, std::uint64_t size, std::string title) {
  core::SessionSummary s;
  s.provider = "claude";
  s.id = "id" + std::to_string(n);
  s.file = "/s/" + std::to_string(n) + ".jsonl";
  s.updated_at = mtime;
  s.size = size;
  s.title = std::move(title);
  return s;
}

// The refresh written with the statements as first described: one joined read, then per session.
Status reference_refresh(core::Db& db, const std::vector<core::SessionSummary>& sessions, const SessionTextFn& text_of) {
  // Starts as everything indexed before. Listed files are taken out as they are met, so what is
  // left at the end is no longer listed.
  std::map<std::string, std::tuple<std::int64_t, std::int64_t, std::string>> previous;
  // The left join keeps a file that has no text row and gives it an empty title, as previous_state
  // does.
  auto read = db.prepare(
      "SELECT i.file, i.mtime, i.len, coalesce(f.title, '') FROM session_index i LEFT JOIN sessions_fts f ON f.file = i.file");
  while (*read->step()) previous[*read->text(0)] = {*read->integer(1), *read->integer(2), *read->text(3)};
  for (const auto& s : sessions) {
    auto it = previous.find(s.file);
    const bool same = it != previous.end() && std::get<0>(it->second) == s.updated_at &&
                      std::get<1>(it->second) == static_cast<std::int64_t>(s.size) && std::get<2>(it->second) == s.title;
    // Comes after the comparison above, since erasing invalidates the iterator.
    if (it != previous.end()) previous.erase(it);
    if (same) continue;
    // The full-text table has no unique key on file, so an insert alone would leave the old text
    // beside the new. session_index can update its row in place.
    auto del = db.prepare("DELETE FROM sessions_fts WHERE file = ?1");
    del->bind(1, s.file);
    if (auto ok = del->run(); !ok) return ok;
    auto ins = db.prepare("INSERT INTO sessions_fts (file, title, body) VALUES (?1, ?2, ?3)");
    ins->bind(1, s.file).bind(2, s.title).bind(3, text_of(s));
    if (auto ok = ins->run(); !ok) return ok;
    auto up = db.prepare(
        "INSERT INTO session_index (file, mtime, len) VALUES (?1, ?2, ?3) ON CONFLICT(file) DO UPDATE SET mtime = "
        "excluded.mtime, len = excluded.len");
    up->bind(1, s.file).bind(2, s.updated_at).bind(3, static_cast<std::int64_t>(s.size));
    if (auto ok = up->run(); !ok) return ok;
  }
  for (const auto& [file, unused] : previous) {
    for (const char* sql : {"DELETE FROM sessions_fts WHERE file = ?1", "DELETE FROM session_index WHERE file = ?1"}) {
      auto del = db.prepare(sql);
      del->bind(1, file);
      if (auto ok = del->run(); !ok) return ok;
    }
  }
  return {};
}

// Rows are sorted and rowids left out, because the two versions may insert in different orders.
std::string dump_tables(core::Db& db) {
  std::string out;
  auto a = db.prepare("SELECT file, mtime, len FROM session_index ORDER BY file");
  while (*a->step()) out += *a->text(0) + "|" + std::to_string(*a->integer(1)) + "|" + std::to_string(*a->integer(2)) + "\n";
  auto b = db.prepare("SELECT file, title, body FROM sessions_fts ORDER BY file, title, body");
  while (*b->step()) out += *b->text(0) + "|" + *b->text(1) + "|" + *b->text(2) + "\n";
  return out;
}

TEST(SessionIndex, RefreshWritesWhatTheStatementByStatementFormWould) {
  testing::TempDir dir;
  auto mine = std::move(*store::open_db((dir / "a.db").string(), 1));
  auto theirs = std::move(*store::open_db((dir / "b.db").string(), 1));
  // A fixed seed gives the same rounds on every run, so a failing round can be repeated.
  std::mt19937 rng(7);
  std::map<int, core::SessionSummary> files;
  const SessionTextFn text = [](const core::SessionSummary& s) { return "words of " + s.title; };
  for (int round = 0; round < 6; ++round) {
    // Add, change, retitle and drop sessions at random between refreshes.
    for (int n = 0; n < 40; ++n) {
      // Roll 0 drops the file and roll 1 rewrites it; 2 to 5 leave a present file alone and add an
      // absent one. The time is 1000 plus the round, so a rewritten file differs even when its
      // size and title come out the same.
      const int roll = static_cast<int>(rng() % 6);
      if (roll == 0) files.erase(n);
      else if (roll == 1 || !files.count(n)) files[n] = listed(n, 1000 + round, rng() % 500, "title " + std::to_string(rng() % 3));
    }
    std::vector<core::SessionSummary> list;
    for (const auto& [n, s] : files) list.push_back(s);
    // From the second round on, nothing else has written to this connection, so the refresh starts
    // from its remembered state instead of reading the tables.
    auto live = refresh_session_index(mine, list, text);
    ASSERT_TRUE(live.has_value());
    // Each n has its own file, so no two sessions share a key in the map.
    EXPECT_EQ(live->size(), list.size());
    ASSERT_TRUE(reference_refresh(theirs, list, text));
    ASSERT_EQ(dump_tables(mine), dump_tables(theirs)) << "round " << round;
  }
}

TEST(SessionIndex, ProjectPathsKeepOnlyObjectsWithAStringPath) {
  // Dropped are text that doesn't parse, a path that is a number, and an array; other keys beside
  // the path do no harm.
  const auto kept = project_paths({{"a", R"({"path":"/x"})"}, {"b", "not json"}, {"c", R"({"path":5})"}, {"d", "[]"},
                                   {"e", R"({"path":"/y","more":1})"}});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0], (std::pair<std::string, std::string>{"a", "/x"}));
  EXPECT_EQ(kept[1], (std::pair<std::string, std::string>{"e", "/y"}));
}

TEST(ClaudeSessionText, PromptsAndAssistantPartsEachEndWithALineFeed) {
  testing::TempDir dir;
  const auto path = dir / "s.jsonl";
  testing::write_file(
      path,
      agents::testing_support::join_lines(
          {agents::testing_support::user_line("first prompt"),
           R"({"type":"assistant","message":{"content":[{"type":"text","text":"  part one "},{"type":"tool_use","name":"x"},{"type":"text","text":"part two"}]}})",
           R"({"type":"assistant","isSidechain":true,"message":{"content":[{"type":"text","text":"side"}]}})", "not json",
           agents::testing_support::tool_result_line()}));
  // Text parts are trimmed. The tool call, the sidechain message, the line that isn't JSON and the
  // tool result add nothing.
  EXPECT_EQ(claude_session_text(path.string()), "first prompt\npart one\npart two\n");
  // A missing file gives empty text, not an error.
  EXPECT_EQ(claude_session_text((dir / "missing.jsonl").string()), "");
}

TEST(ClaudeSessionText, IsCutAtThirtyTwoKilobytesOnACharacterBoundary) {
  testing::TempDir dir;
  const auto path = dir / "big.jsonl";
  std::vector<std::string> lines;
  // A prompt is 99 bytes plus 3 for the euro sign, and a line feed makes 103; 400 of them come to
  // 41,200 bytes, well over the cap.
  for (int i = 0; i < 400; ++i) lines.push_back(agents::testing_support::user_line(std::string(99, 'a') + "€"));
  testing::write_file(path, agents::testing_support::join_lines(lines));
  const std::string text = claude_session_text(path.string());
  EXPECT_LE(text.size(), 32768u);
  // The lower bound shows that the text is filled nearly to the cap and doesn't stop early.
  EXPECT_GT(text.size(), 32700u);
  EXPECT_TRUE(util::is_valid_utf8(text));
}

}  // namespace
}  // namespace vesk::search
