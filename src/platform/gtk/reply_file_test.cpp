#include "platform/gtk/reply_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <string>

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
