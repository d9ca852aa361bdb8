#include "util/line_reader.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <vector>

#include "testing/test_app.hpp"

namespace vesk::util {
namespace {

std::vector<std::string> all_lines(const std::string& path, std::size_t buffer) {
  LineReader reader(::open(path.c_str(), O_RDONLY), buffer);
  std::vector<std::string> out;
  while (auto line = next_line(reader)) out.emplace_back(*line);
  return out;
}

TEST(NextLine, SplitsAtLineFeedsWhateverTheBuffer) {
  testing::TempDir dir;
  const std::string long_line(10000, 'x');
  const struct {
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a\r", "b"}},  // the carriage return stays; a last line needs no line feed
      {"\n\n", {"", ""}},
      {long_line + "\nend\n", {long_line, "end"}},  // longer than the buffer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content.substr(0, 20));
    testing::write_file(dir / "f", c.content);
    for (std::size_t buffer : {1u, 7u, 65536u}) EXPECT_EQ(all_lines((dir / "f").string(), buffer), c.lines);
  }
}

// The reader borrows storage of exactly the size it asks for, so a line whose padding ran past the
// bytes it reserved would end outside that storage. Lines shorter than a chunk never make it grow.
TEST(NextLine, KeepsPaddingReadableAfterEveryLine) {
  testing::TempDir dir;
  constexpr std::size_t kChunk = 64;
  std::vector<std::string> expected;
  std::string content;
  for (std::size_t length : {63u, 0u, 1u, 62u, 63u, 30u, 63u, 63u, 5u}) {
    expected.emplace_back(length, static_cast<char>('a' + expected.size()));
    content += expected.back() + "\n";
  }
  expected.emplace_back(40, 'z');  // the last line ends with the file
  content += expected.back();
  testing::write_file(dir / "f", content);

  ReadBuffer storage;
  storage.capacity = 3 * kChunk + LineReader::kTailPadding;
  storage.data.reset(new char[storage.capacity]);
  const char* begin = storage.data.get();
  const char* end = begin + storage.capacity;
  std::vector<std::string> got;
  {
    LineReader reader(::open((dir / "f").c_str(), O_RDONLY), kChunk, &storage);
    while (auto line = next_line(reader)) {
      SCOPED_TRACE(got.size());
      ASSERT_GE(line->data(), begin);
      ASSERT_LE(line->data() + line->size() + LineReader::kTailPadding, end) << "the padding leaves the buffer";
      got.emplace_back(*line);
    }
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(storage.data.get(), begin) << "the storage was never replaced, so every line was checked against it";
}

TEST(NextLine, AReadErrorEndsTheFileInsteadOfLooping) {
  testing::TempDir dir;
  // Reading a folder fails on every call.
  LineReader reader(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY), 64);
  EXPECT_FALSE(next_line(reader).has_value());
  EXPECT_TRUE(reader.failed());
  EXPECT_FALSE(next_line(reader).has_value());
}

// An empty non-blocking pipe fails the read after its bytes, so it shows whether the reader asked
// for more.
TEST(NextLine, AShortReadThatReachesTheKnownSizeEndsTheFile) {
  const struct {
    std::uint64_t known_size;
    std::vector<std::string> lines;
    bool failed;
  } cases[] = {
      {5, {"a", "bcd"}, false},                     // the bytes are all there: no read after them
      {3, {"a", "bcd"}, false},                     // a file that grew since it was opened: read to its end
      {6, {"a"}, true},                             // short of the size: read on
      {LineReader::kUnknownSize, {"a"}, true},      // no size: read on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.known_size);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    ASSERT_EQ(::write(ends[1], "a\nbcd", 5), 5);
    LineReader reader(ends[0], 64, nullptr, c.known_size);
    std::vector<std::string> got;
    while (auto line = next_line(reader)) got.emplace_back(*line);
    ::close(ends[1]);
    EXPECT_EQ(got, c.lines);
    EXPECT_EQ(reader.failed(), c.failed);
  }
}

TEST(NewlinesToSpaces, ReplacesEachBreakCharacter) {
  EXPECT_EQ(newlines_to_spaces("a\nb\r\nc"), "a b  c");
  EXPECT_EQ(newlines_to_spaces("plain"), "plain");
}

}  // namespace
}  // namespace vesk::util
