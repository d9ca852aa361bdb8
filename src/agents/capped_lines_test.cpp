#include "agents/capped_lines.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "agents/byte_search.hpp"
#include "testing/test_app.hpp"

namespace vesk::agents {
namespace {

// Every line read from `text` through a buffer of `buffer` bytes, lines of at most `max_line` with
// their feed, and at most `max_total` bytes.
std::vector<std::string> lines_of(const std::string& text, std::size_t buffer, std::size_t max_line,
                                  std::uint64_t max_total = 1 << 20) {
  testing::TempDir dir;
  testing::write_file(dir / "f", text);
  CappedLineReader reader(::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC), buffer, max_line, max_total);
  std::vector<std::string> out;
  for (;;) {
    auto line = reader.next();
    EXPECT_TRUE(line.has_value());
    if (!line || !*line) break;
    out.emplace_back(**line);
  }
  return out;
}

TEST(CappedLines, LinesInsideAndAcrossTheBufferComeOutWhole) {
  using V = std::vector<std::string>;
  struct Case {
    std::string text;
    std::size_t buffer, max_line;
    V want;
  } cases[] = {
      {"ab\ncd\n", 64, 100, V{"ab", "cd"}},
      {"abcdefghij\nxy\n", 4, 100, V{"abcdefghij", "xy"}},     // spans three reads
      {"abc\n\nd", 4, 100, V{"abc", "", "d"}},                  // an empty line; the last has no feed
      {"abcd\nabcde\nab\n", 64, 5, V{"abcd", "ab"}},           // 4 bytes and a feed fit, 5 do not
      {"abcdefgh\nab\n", 3, 5, V{"ab"}},                        // a long line across reads is skipped whole
      {"abcdef\nxy\n", 64, 100, V{"abcdef", "xy"}},
  };
  for (const auto& c : cases) EXPECT_EQ(lines_of(c.text, c.buffer, c.max_line), c.want) << c.text;
  EXPECT_EQ(lines_of("abc\ndef\nghi\n", 4, 100, 6), (V{"abc", "de"}));  // the total cap ends the file
}

// The needles' starts a one-pass search notes while the lines are read must be the line's own,
// whichever read boundary a needle straddles, and a skipped line's must not leak into the next.
TEST(CappedLines, ANeedleSearchInTheSamePassSeesEachLineWhole) {
  const std::string needle = "\"type\"";
  const std::string text = "{\"type\":1,\"a\":{\"type\":2}}\n\"type\"\"type\"\nno needle here\n" +
                           std::string(40, 'x') + "\"type\"\n{\"type\":3}";
  std::vector<std::pair<std::string, std::vector<std::size_t>>> want;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    std::vector<std::size_t> starts;
    for (auto k = line.find(needle); k != std::string::npos; k = line.find(needle, k + 1)) starts.push_back(k);
    if (line.size() + 1 <= 32) want.emplace_back(line, starts);  // the long line is skipped
    at = end + 1;
  }
  for (const std::size_t buffer : {1u, 3u, 5u, 7u, 8u, 13u, 64u}) {
    testing::TempDir dir;
    testing::write_file(dir / "f", text);
    CappedLineReader reader(::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC), buffer, 32, 1 << 20);
    FeedAndNeedles search(needle, 2, 5);
    std::vector<std::pair<std::string, std::vector<std::size_t>>> got;
    for (;;) {
      auto line = reader.next_by(search);
      ASSERT_TRUE(line.has_value());
      if (!*line) break;
      got.emplace_back(std::string(**line), search.starts());
    }
    EXPECT_EQ(got, want) << "buffer " << buffer;
  }
}

TEST(CappedLines, ABorrowedBufferGivesEachFileItsOwnLines) {
  testing::TempDir dir;
  testing::write_file(dir / "a", std::string(300, 'a') + "\nab\n");
  testing::write_file(dir / "b", "x\ny");
  util::ReadBuffer kept;
  std::vector<std::string> got;
  for (const char* name : {"a", "b", "a"}) {
    CappedLineReader reader(::open((dir / name).c_str(), O_RDONLY | O_CLOEXEC), 64, 1000, 1 << 20, &kept);
    for (;;) {
      auto line = reader.next();
      ASSERT_TRUE(line.has_value());
      if (!*line) break;
      got.emplace_back(line->value().substr(0, 3));
    }
  }
  EXPECT_EQ(got, (std::vector<std::string>{"aaa", "ab", "x", "y", "aaa", "ab"}));
  EXPECT_GE(kept.capacity, 300u);  // the grown buffer was handed back for the next file
}

// An empty non-blocking pipe fails the read after its bytes, so it shows whether the reader asked
// for more.
TEST(CappedLines, AShortReadThatReachesTheKnownSizeEndsTheFile) {
  for (const std::uint64_t known : {std::uint64_t{5}, util::LineReader::kUnknownSize}) {
    SCOPED_TRACE(known);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    ASSERT_EQ(::write(ends[1], "a\nbcd", 5), 5);
    CappedLineReader reader(ends[0], 64, 1024, 1 << 20, nullptr, known);
    std::vector<std::string> got;
    bool failed = false;
    for (;;) {
      auto line = reader.next();
      if (!line) failed = true;
      if (!line || !*line) break;
      got.emplace_back(**line);
    }
    ::close(ends[1]);
    const std::vector<std::string> want = known == 5 ? std::vector<std::string>{"a", "bcd"} : std::vector<std::string>{"a"};
    EXPECT_EQ(got, want);
    EXPECT_EQ(failed, known != 5);
  }
}

}  // namespace
}  // namespace vesk::agents
