#include "platform/gtk/reply_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "util/json.hpp"

namespace vesk::platform::gtk {
namespace {

TEST(ReplyFile, HoldsTheWholeReplyInAsciiWithItsNulAndWipesTheBody) {
  // Past a few words of plain text, so the runs skipped whole are followed by escapes.
  std::string body = R"(["Grüße aus 東京 🙂 and a long plain tail of words to skip","ü"])";
  const std::string expected =
      R"({"ok":true,"value":["Gr\u00fc\u00dfe aus \u6771\u4eac \ud83d\ude42 and a long plain tail of words to skip","\u00fc"]})";
  const std::size_t body_size = body.size();
  const char* body_bytes = body.data();
  auto file = ReplyFile::write(R"({"ok":true,"value":)", body);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->bytes().size(), expected.size() + 1);
  EXPECT_EQ(file->bytes().substr(0, expected.size()), expected);
  EXPECT_EQ(file->bytes().back(), '\0');
  EXPECT_TRUE(body.empty());
  for (std::size_t i = 0; i < body_size; ++i) ASSERT_EQ(body_bytes[i], '\0') << i;

  // What the web process gets reads the same through a mapping of its own.
  std::string read(expected.size() + 1, 'x');
  ASSERT_EQ(pread(file->fd(), read.data(), read.size(), 0), static_cast<ssize_t>(read.size()));
  EXPECT_EQ(read, std::string(file->bytes()));
}

TEST(ReplyFile, ALongBodyComesWholeWithItsCharactersCutNowhere) {
  // Characters of two, three and four bytes fall across every place the body is written in pieces;
  // a body all in ASCII goes as it stands.
  std::string mixed = "[\"";
  for (int i = 0; mixed.size() < 300 * 1024; ++i) mixed += i % 3 == 0 ? "é" : i % 3 == 1 ? "東x" : "🙂yz";
  mixed += "\"]";
  const std::string plain = "[\"" + std::string(200 * 1024, 'a') + "\"]";
  for (const std::string* text : std::initializer_list<const std::string*>{&mixed, &plain}) {
    std::string body = *text;
    const std::string expected = R"({"ok":true,"value":)" + util::json_ascii(*text) + "}";
    auto file = ReplyFile::write(R"({"ok":true,"value":)", body);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->bytes().size(), expected.size() + 1);
    EXPECT_TRUE(file->bytes().substr(0, expected.size()) == expected);
    EXPECT_EQ(lseek(file->fd(), 0, SEEK_CUR), 0);
  }
}

TEST(ReplyFile, APiecedBodyComesWholeInItsOrderAndInAscii) {
  // More pieces than one write takes, some with characters to escape, out of their buffers' order.
  std::vector<std::string> buffers(2);
  for (int i = 0; i < 3000; ++i) {
    std::string& buffer = buffers[static_cast<std::size_t>(i % 2)];
    buffer += i % 7 == 0 ? ",\"Grüße " + std::to_string(i) + " 🙂\"" : "," + std::to_string(i);
  }
  std::vector<std::string_view> pieces = {"["};
  for (const std::string_view buffer : {std::string_view(buffers[1]), std::string_view(buffers[0]).substr(1)}) {
    for (std::size_t at = 0; at < buffer.size();) {
      const std::size_t end = std::min(buffer.size(), buffer.find(',', at + 1));
      pieces.push_back(buffer.substr(at, end - at));
      at = end;
    }
  }
  pieces.emplace_back("]");
  std::rotate(pieces.begin() + 1, pieces.begin() + 1 + 1500, pieces.end() - 1);
  std::string body;
  for (const auto piece : pieces) body.append(piece);
  const std::string expected = R"({"ok":true,"value":)" + util::json_ascii(body) + "}";
  const util::TextPieces text(std::move(buffers), std::move(pieces), false);
  auto file = ReplyFile::write(R"({"ok":true,"value":)", text);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->bytes().size(), expected.size() + 1);
  EXPECT_TRUE(file->bytes().substr(0, expected.size()) == expected);
  EXPECT_EQ(file->bytes().back(), '\0');
  EXPECT_EQ(lseek(file->fd(), 0, SEEK_CUR), 0);
  EXPECT_EQ(text.size(), body.size());  // the pieces are their owner's to drop
}

TEST(ReplyFile, IsSealedAgainstResizingAndWritingByWhoeverHoldsIt) {
  std::string body = "[1,2,3]";
  auto file = ReplyFile::write(R"({"ok":true,"value":)", body);
  ASSERT_NE(file, nullptr);
  const int seals = fcntl(file->fd(), F_GET_SEALS);
  for (int seal : {F_SEAL_SHRINK, F_SEAL_GROW, F_SEAL_FUTURE_WRITE, F_SEAL_SEAL}) EXPECT_NE(seals & seal, 0) << seal;
  EXPECT_NE(ftruncate(file->fd(), 4096), 0);
  EXPECT_NE(ftruncate(file->fd(), 1), 0);
  EXPECT_EQ(pwrite(file->fd(), "x", 1, 0), -1);
  EXPECT_EQ(mmap(nullptr, 8, PROT_READ | PROT_WRITE, MAP_SHARED, file->fd(), 0), MAP_FAILED);
  void* readable = mmap(nullptr, file->bytes().size(), PROT_READ, MAP_SHARED, file->fd(), 0);
  ASSERT_NE(readable, MAP_FAILED);
  munmap(readable, file->bytes().size());
}

}  // namespace
}  // namespace vesk::platform::gtk
