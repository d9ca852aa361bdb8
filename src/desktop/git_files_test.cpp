/*
 * Checks the readers of git's files and the parsers of git's output without starting git. Refs are
 * resolved against a hand-written folder holding loose, symbolic and packed entries; the config,
 * status and log cases are plain strings. Expected values distinguish none from empty or zero,
 * since callers treat an unknown value differently from a known one.
 */
#include "desktop/git_files.hpp"

#include <gtest/gtest.h>

#include "desktop/git_info.hpp"
#include "testing/test_app.hpp"

namespace vesk::desktop {
namespace {

using testing::write_file;

TEST(ResolveRef, LooseSymbolicAndPackedRefs) {
  testing::TempDir dir;
  const auto common = dir.path();
  write_file(common / "refs/heads/main", "1111111111111111111111111111111111111111\n");
  write_file(common / "refs/heads/alias", "ref: refs/heads/main\n");
  // Blank here but listed in "packed-refs", so the packed hash must be found.
  write_file(common / "refs/heads/empty", "  \n");
  // These two name each other; only the link limit stops the walk.
  write_file(common / "refs/heads/a", "ref: refs/heads/b");
  write_file(common / "refs/heads/b", "ref: refs/heads/a");
  // Mixes in a header, a CRLF line end, "^" lines and a line without a space, none of which may
  // disturb the lookup of the others.
  write_file(common / "packed-refs",
             "# pack-refs with: peeled fully-peeled sorted\n"
             "2222222222222222222222222222222222222222 refs/heads/packed\r\n"
             "^3333333333333333333333333333333333333333\n"
             "4444444444444444444444444444444444444444 refs/tags/v1\n"
             "^5555555555555555555555555555555555555555\n"
             "nospace-line\n"
             "6666666666666666666666666666666666666666 refs/heads/empty\n");
  std::string chain = "refs/heads/main";
  // c0 points at main, which is 1 link, and every further name adds one: c7 needs 8 links and c8
  // needs 9, the two sides of the limit.
  for (int i = 0; i < 9; ++i) {
    write_file(common / ("refs/heads/c" + std::to_string(i)), "ref: " + chain);
    chain = "refs/heads/c" + std::to_string(i);
  }
  struct Case {
    std::string name;
    std::optional<std::string> hash;
  };
  // The absolute path is refused although the file exists inside the folder, and a "^" line can't
  // be looked up as if it were a name.
  const Case cases[] = {
      {"refs/heads/main", "1111111111111111111111111111111111111111"},
      {"refs/heads/alias", "1111111111111111111111111111111111111111"},
      {"refs/heads/packed", "2222222222222222222222222222222222222222"},
      {"refs/tags/v1", "4444444444444444444444444444444444444444"},
      {"refs/heads/empty", "6666666666666666666666666666666666666666"},
      {"^5555555555555555555555555555555555555555", std::nullopt},
      {"refs/heads/missing", std::nullopt},
      {"refs/heads/a", std::nullopt},                                 // a loop ends
      {"refs/heads/c7", "1111111111111111111111111111111111111111"},  // 8 links
      {"refs/heads/c8", std::nullopt},                                // 9 links
      {"../../x", std::nullopt},
      {"refs/../../x", std::nullopt},
      {(common / "refs/heads/main").string(), std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resolve_ref(common, c.name), c.hash);
  }
}

TEST(GitConfig, RemoteChoice) {
  EXPECT_EQ(config_section_name(R"(remote "origin")", "remote"), "origin");
  EXPECT_EQ(config_section_name("branch \"main\"", "branch"), "main");
  // An unnamed section is still of its kind: the name is empty, not none.
  EXPECT_EQ(config_section_name("remote", "remote"), "");
  EXPECT_EQ(config_section_name("core", "remote"), std::nullopt);
  EXPECT_EQ(config_section_name("Remote \"x\"", "remote"), std::nullopt);

  const std::string upstream_only =
      "[core]\n\tbare = false\n[remote \"upstream\"]\n\turl = https://up.example/r.git\n";
  // Neither a section for "main" nor an "origin" exists, so the only remote is used.
  EXPECT_EQ(remote_url_from_config(upstream_only, "main"), "https://up.example/r.git");
  const std::string fork =
      "[remote \"origin\"]\r\n  url = git@origin.example:r.git\r\n"
      "# comment\n; other = x\n[remote \"fork\"]\n url=https://fork.example/a\n url = "
      "https://fork.example/b\n"
      "[branch \"main\"]\n remote = origin\n remote = fork\n[branch \"other\"]\n remote = nope\n";
  // For "main" the last "remote" line wins, which picks "fork", and of fork's two URLs the first
  // one wins.
  EXPECT_EQ(remote_url_from_config(fork, "main"), "https://fork.example/a");
  // The config has no section for "dev", so "origin" is the fallback.
  EXPECT_EQ(remote_url_from_config(fork, "dev"), "git@origin.example:r.git");
  EXPECT_EQ(remote_url_from_config(fork, std::nullopt), "git@origin.example:r.git");
  EXPECT_EQ(remote_url_from_config(fork, "other"),
            "git@origin.example:r.git");  // no remote "nope": the first
  EXPECT_EQ(remote_url_from_config("[remote \"origin\"]\n URL = x\n", "main"), std::nullopt);
  EXPECT_EQ(remote_url_from_config("", "main"), std::nullopt);
}

TEST(GitOutput, StatusAndLogParsing) {
  GitInfo info;
  apply_git_status(info,
                   "# branch.oid abc\r\n# branch.head (detached)\n# branch.upstream origin/main\n"
                   "# branch.ab +3 -0\n1 .M N... 100644 100644 100644 a b f.txt\n"
                   "2 R. N... 100644 100644 100644 a b R100 new\told\n? untracked\n   \n",
                   std::string("from-head"));
  // The changed, the renamed and the untracked file count; "#" lines and the blank line don't.
  EXPECT_EQ(info.dirty, 3u);
  EXPECT_EQ(info.ahead, 3u);
  EXPECT_EQ(info.behind, 0u);
  // A detached head has no name of its own in the status, so the name passed in is used.
  EXPECT_EQ(info.branch, "from-head");

  GitInfo clean;
  apply_git_status(clean, "# branch.head main\n# branch.ab x -y\n", std::nullopt);
  // Zero, not unset: a status was read and it listed no changes.
  EXPECT_EQ(clean.dirty, 0u);
  EXPECT_EQ(clean.branch, "main");
  // Counts that can't be read as numbers stay unset instead of becoming 0.
  EXPECT_FALSE(clean.ahead);
  EXPECT_FALSE(clean.behind);

  struct Case {
    std::string out;
    std::optional<std::string> hash, subject;
    std::optional<std::int64_t> when;
  };
  using namespace std::string_literals;
  // An octal escape takes at most three digits, so "\0001700000000" is a zero byte followed by
  // 1700000000. Seconds become milliseconds: 9'223'372'036'854'775 still fits 64 bits when
  // multiplied, one more doesn't. A bad time costs only the time, but a blank hash costs the whole
  // commit.
  const Case cases[] = {
      {"abc1234\0Fix it\0001700000000\n"s, "abc1234", "Fix it", 1'700'000'000'000},
      {"abc1234\0\0+12\r\n"s, "abc1234", std::nullopt, 12'000},
      {"abc1234\0s\0-5\n"s, "abc1234", "s", -5'000},
      {"abc1234\0s\0soon\n"s, "abc1234", "s", std::nullopt},
      {"abc1234\0s\0009223372036854776\n"s, "abc1234", "s", std::nullopt},  // overflows when times 1000
      {"abc1234\0s\0009223372036854775\n"s, "abc1234", "s", 9'223'372'036'854'775'000},
      {"abc1234\0s\0--5\n"s, "abc1234", "s", std::nullopt},
      {"abc1234\0s\0001\0002\n"s, "abc1234", "s", std::nullopt},
      {"abc1234\n"s, "abc1234", std::nullopt, std::nullopt},
      {"  \0s\0001\n"s, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    auto got = parse_git_log(c.out);
    // Must stop the test on a mismatch, because the hash of the case is dereferenced further down.
    ASSERT_EQ(got.has_value(), c.hash.has_value());
    if (!got) continue;
    EXPECT_EQ(got->hash_short, *c.hash);
    EXPECT_EQ(got->subject, c.subject);
    EXPECT_EQ(got->when_ms, c.when);
  }
}

}  // namespace
}  // namespace vesk::desktop
