#include "platform/gtk/posted_request.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace vesk::platform::gtk {
namespace {

constexpr char kKey[] = "0123456789abcdef0123456789abcdef";

// A memory file holding `text` (or `size` zero bytes when given), with `seals`.
int memory_file(const std::string& text, int seals, off_t size = -1) {
  const int fd = memfd_create("posted-test", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  EXPECT_GE(fd, 0);
  if (size >= 0) EXPECT_EQ(ftruncate(fd, size), 0);
  else EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  if (seals != 0) EXPECT_EQ(fcntl(fd, F_ADD_SEALS, seals), 0);
  return fd;
}

constexpr int kAll = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

TEST(PostedRequest, ReadsTheWholeTextOfASealedFileFromOurPageWithTheKey) {
  const std::string text = R"({"kind":"invoke","name":"vault_unlock","args":"{\"password\":\"pw ü\"}"})";
  const int fd = memory_file(text, kAll);
  auto got = read_posted_request(true, kKey, kKey, fd);
  ASSERT_TRUE(got.has_value()) << got.error();
  EXPECT_EQ(got->str(), text);
  // Read from its start though the writer left the offset at its end; left open for its owner.
  EXPECT_NE(fcntl(fd, F_GETFD), -1);
  close(fd);
}

TEST(PostedRequest, RefusesOtherPagesWrongKeysUnsealedAndOversizedFiles) {
  struct Case {
    const char* what;
    bool our_page;
    std::string given;
    int seals;
    off_t size;
    const char* error;
  };
  const std::string key = kKey;
  const Case cases[] = {
      {"another page", false, key, kAll, -1, "a request from another page"},
      {"no key", true, "", kAll, -1, "a request without the page's key"},
      {"a key one byte short", true, key.substr(1), kAll, -1, "a request without the page's key"},
      {"a key one character off", true, "1" + key.substr(1), kAll, -1, "a request without the page's key"},
      {"a longer key", true, key + "0", kAll, -1, "a request without the page's key"},
      {"no seals", true, key, 0, -1, "a request in an unsealed file"},
      {"writable", true, key, F_SEAL_SHRINK | F_SEAL_GROW, -1, "a request in an unsealed file"},
      {"may grow", true, key, F_SEAL_SHRINK | F_SEAL_WRITE, -1, "a request in an unsealed file"},
      {"may shrink", true, key, F_SEAL_GROW | F_SEAL_WRITE, -1, "a request in an unsealed file"},
      {"over 2 GiB (sparse, never read)", true, key, kAll, (off_t{1} << 31) + 1, "a request over 2 GiB"},
  };
  for (const Case& c : cases) {
    const int fd = memory_file("{\"kind\":\"invoke\"}", c.seals, c.size);
    auto got = read_posted_request(c.our_page, c.given, kKey, fd);
    ASSERT_FALSE(got.has_value()) << c.what;
    EXPECT_EQ(got.error(), c.error) << c.what;
    close(fd);
  }
  // Not a memory file at all: a pipe has no seals.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  EXPECT_FALSE(read_posted_request(true, kKey, kKey, pipe_fds[0]).has_value());
  close(pipe_fds[0]);
  close(pipe_fds[1]);
  // With no key of its own the bridge answers nothing, even a message that carries none.
  const int fd = memory_file("{}", kAll);
  EXPECT_FALSE(read_posted_request(true, "", "", fd).has_value());
  close(fd);
}

}  // namespace
}  // namespace vesk::platform::gtk
