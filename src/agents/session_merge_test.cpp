/*
 * Checks merge_newest_first against a plain sort of whole summaries that states the same order
 * directly. Both sides turn their result into "provider file" strings, so a mismatch shows which
 * agent's session is out of place. One test aims at the places where two paths can first differ,
 * which the merge settles by group, by two eight-byte words or by the whole path; the other
 * compares a long generated history, whole and cut short.
 */
#include "agents/session_merge.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vesk::agents {
namespace {

// Sets the two fields the merge sorts by, time and file, and the provider, which tells equal paths
// apart in the results.
core::SessionSummary summary(const std::string& provider, const std::string& file, std::int64_t at) {
  core::SessionSummary s;
  s.provider = provider;
  s.file = file;
  s.updated_at = at;
  return s;
}

// The order by its plain rule: newest first, ties by file bytes, then Claude's first.
std::vector<std::string> by_the_rule(const std::vector<std::optional<core::SessionSummary>>& claude,
                                     const std::vector<core::SessionSummary>& codex, std::size_t limit) {
  std::vector<core::SessionSummary> all;
  for (const auto& s : claude)
    if (s) all.push_back(*s);
  // Codex goes in after Claude, and the stable sort keeps that order where time and file are both
  // equal.
  all.insert(all.end(), codex.begin(), codex.end());
  std::stable_sort(all.begin(), all.end(), [](const core::SessionSummary& a, const core::SessionSummary& b) {
    if (a.updated_at != b.updated_at) return a.updated_at > b.updated_at;
    // Strings compare as unsigned bytes, so 0xc3 sorts after "z"; the merge has to agree.
    return a.file < b.file;
  });
  std::vector<std::string> out;
  for (std::size_t i = 0; i < all.size() && i < limit; ++i) out.push_back(all[i].provider + " " + all[i].file);
  return out;
}

// Takes both lists by value because the merge moves the summaries out of what it is given; the
// caller's lists stay whole for by_the_rule.
std::vector<std::string> merged(std::vector<std::optional<core::SessionSummary>> claude, std::vector<core::SessionSummary> codex,
                                std::size_t limit = SIZE_MAX) {
  std::vector<std::string> out;
  for (const auto& s : merge_newest_first(claude, codex, limit)) out.push_back(s.provider + " " + s.file);
  return out;
}

// Ties on the time are settled by the paths' bytes wherever they first differ: right after the start
// all paths share, far past it, at a path's end, or never (Claude's first).
TEST(MergeNewestFirst, TiesGoByTheFileWhereverThePathsDiffer) {
  // The two roots share "/h/.c" and part at "l" and "o", so with both agents present the merge
  // puts them in two groups. For names after this root starting 0123456789abcdef0123-a and -b,
  // with z.jsonl beside them, the 16 bytes compared are equal and the full paths decide. For
  // A01234567bz and A01234567ca, with Az in the group, the first word is 01234567 for both and the
  // second decides, "b" before "c".
  const std::string claude_root = "/h/.claude/projects/-home-someone-src-a-project-with-a-long-name/";
  const std::string codex_root = "/h/.codex/sessions/2024/03/01/rollout-2024-03-01T10-00-00-";
  const struct {
    const char* what;
    std::vector<std::string> claude, codex;
  } cases[] = {
      {"within a group's first 16 bytes", {claude_root + "b.jsonl", claude_root + "a.jsonl"}, {codex_root + "2.jsonl", codex_root + "1.jsonl"}},
      {"past a group's first 16 bytes",
       {claude_root + "0123456789abcdef0123-b.jsonl", claude_root + "0123456789abcdef0123-a.jsonl", claude_root + "z.jsonl"},
       {codex_root + "0123456789abcdefXYZ-2.jsonl", codex_root + "0123456789abcdefXYZ-1.jsonl", codex_root + "0.jsonl"}},
      {"at the ninth of those bytes",
       {claude_root + "A01234567bz.jsonl", claude_root + "A01234567ca.jsonl", claude_root + "Az", claude_root + "B"}, {}},
      {"one path the start of another", {claude_root + "a.jsonl.old", claude_root + "a.jsonl", claude_root + "a"}, {}},
      {"a path that is the shared start", {"/h/.c", "/h/.claude/x.jsonl"}, {"/h/.codex/x.jsonl", "/h/.c"}},
      {"the same path from both", {claude_root + "s.jsonl"}, {claude_root + "s.jsonl"}},
      {"one group", {}, {codex_root + "b.jsonl", codex_root + "a.jsonl", codex_root + "c.jsonl"}},
      {"bytes past 0x7f", {claude_root + "\xc3\xa9.jsonl", claude_root + "z.jsonl"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with a skipped file, so the merge has to pass over an empty entry before
    // its first key.
    std::vector<std::optional<core::SessionSummary>> claude{std::nullopt};
    // All at time 5, which leaves the order to the paths alone.
    for (const auto& f : c.claude) claude.push_back(summary("claude", f, 5));
    std::vector<core::SessionSummary> codex;
    for (const auto& f : c.codex) codex.push_back(summary("codex", f, 5));
    EXPECT_EQ(merged(claude, codex), by_the_rule(claude, codex, SIZE_MAX));
  }
}

// Many sessions over few clock ticks in a few folders, as a history written in bursts: the merge
// gives the rule's order, whole and cut to a limit.
TEST(MergeNewestFirst, AHistoryOfManyTiesKeepsTheRulesOrder) {
  // A fixed seed gives the same history on each run, so a failure can be repeated.
  std::uint64_t seed = 12345;
  // The unsigned product wraps around by design. The shift keeps the upper 31 bits, as the low
  // bits of such a generator repeat after short cycles.
  const auto next = [&] { return (seed = seed * 6364136223846793005u + 1442695040888963407u) >> 33; };
  std::vector<std::optional<core::SessionSummary>> claude;
  std::vector<core::SessionSummary> codex;
  for (int i = 0; i < 600; ++i) {
    const std::string id = std::to_string(next() % 100000);
    // Six possible times over 600 draws, so ties are plentiful.
    const std::int64_t at = static_cast<std::int64_t>(next() % 6);
    // About one entry in nine is a skipped file; of the rest about a third are Codex sessions.
    if (next() % 9 == 0) {
      claude.emplace_back(std::nullopt);
    } else if (next() % 3 == 0) {
      codex.push_back(summary("codex", "/h/.codex/sessions/2024/0" + std::to_string(next() % 3) + "/rollout-" + id + ".jsonl", at));
    } else {
      claude.emplace_back(summary("claude", "/h/.claude/projects/-p" + std::to_string(next() % 4) + "/" + id + ".jsonl", at));
    }
  }
  // No limit, a cut within the list, and a limit of zero, which must give an empty list.
  for (const std::size_t limit : {SIZE_MAX, std::size_t{50}, std::size_t{0}}) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(merged(claude, codex, limit), by_the_rule(claude, codex, limit));
  }
  // With no sessions at all the merge has to return before it looks at a first path.
  EXPECT_TRUE(merged({}, {}).empty());
}

}  // namespace
}  // namespace vesk::agents
