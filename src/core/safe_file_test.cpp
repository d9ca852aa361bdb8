/*
 * Tests the capped reads, the resolving of write targets and the checked and replacing writes on
 * real files in a temporary folder. The write tests check the target's bytes and, where a file is
 * replaced, its mode bits. They also look for leftover ".vesk-" names, since both success and
 * failure must leave no temporary file behind.
 */
#include "core/safe_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/file_system.hpp"
#include "testing/test_app.hpp"

namespace vesk::core {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// googletest builds a new fixture for each test, so each has its own `dir` and no test sees
// another's files.
class SafeFile : public ::testing::Test {
 protected:
  std::string at(const std::string& rel) const { return (dir / rel).string(); }
  // Names of the folder's temporary files left behind.
  std::vector<std::string> temp_files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      if (name.starts_with(".vesk-")) out.push_back(name);
    }
    return out;
  }
  testing::TempDir dir;
};

// Checks both sides of the limit: 4096 bytes pass a cap of 4096 and 4097 don't. The byte E9 opens
// a three-byte UTF-8 sequence that never comes, so the file is small enough but still refused.
TEST_F(SafeFile, CappedReadTakesExactlyTheCap) {
  write_file(at("cap.md"), std::string(4096, 'a'));
  write_file(at("over.md"), std::string(4097, 'a'));
  write_file(at("latin1.md"), "caf\xE9");
  auto exact = read_file_capped(at("cap.md"), 4096);
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(exact->size(), 4096u);
  EXPECT_EQ(read_file_capped(at("over.md"), 4096).error().text(), "This file is too large to edit in Vesk.");
  auto latin = read_file_capped(at("latin1.md"), 4096);
  EXPECT_EQ(latin.error().kind(), ErrorKind::Io);
  EXPECT_EQ(latin.error().text(), "stream did not contain valid UTF-8");
  EXPECT_EQ(read_file_capped(at("missing.md"), 10).error().text(), "No such file or directory");
}

TEST_F(SafeFile, CappedReadRefusesWhatIsNoRegularFile) {
  // Opening a pipe for reading normally waits for a writer, and none comes here, so a blocking
  // open would hang the test. /dev/zero never ends, so it has to be refused by its type and not by
  // reading it.
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  EXPECT_EQ(read_file_capped(at("pipe"), 10).error().text(), at("pipe") + " isn't a file.");
  EXPECT_EQ(read_file_capped("/dev/zero", 10).error().text(), "/dev/zero isn't a file.");
  EXPECT_EQ(read_file_capped(dir.str(), 10).error().text(), dir.str() + " isn't a file.");
}

TEST_F(SafeFile, ResolveWritePath) {
  fs::create_directories(dir / "real/sub");
  fs::create_directory_symlink(dir / "real", dir / "alias");
  fs::create_symlink(dir / "gone", dir / "dangling");
  // The expected paths start from the canonical folder, because the temporary folder may itself
  // lie behind a link.
  const std::string real = fs::canonical(dir / "real").string();
  const struct {
    std::string path;
    std::string result;  // the resolved path, or the error sentence
    bool ok;
  } cases[] = {
      {"relative/x.md", "Use an absolute path without traversal components.", false},
      {"", "Use an absolute path without traversal components.", false},
      {at("real/../x.md"), "Use an absolute path without traversal components.", false},
      {at("real/./x.md"), "Use an absolute path without traversal components.", false},
      {at("dangling"), "The path is a broken symbolic link.", false},
      {at("dangling/x.md"), "The path is a broken symbolic link.", false},
      {at("alias/sub"), real + "/sub", true},
      {at("alias/new/deeper/x.md"), real + "/new/deeper/x.md", true},
      {at("real/x..md"), real + "/x..md", true},
      {"/", "/", true},
      {at("real") + std::string("\0/x.md", 6), "A path can't hold the character U+0000.", false},
  };
  // The table shows where the rules part: a missing name under a real folder is kept, but a link
  // to nothing is an error. ".." is refused as a whole component, while "x..md" is an ordinary
  // name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = resolve_write_path(c.path);
    // Asserted before the next line, which reads either the value or the error and needs to know
    // which one is there.
    ASSERT_EQ(r.has_value(), c.ok);
    EXPECT_EQ(c.ok ? *r : r.error().text(), c.result);
  }
  // Only the first folder below the root exists: its canonical form, then every missing name.
  auto deep = resolve_write_path("/tmp/vesk-none-such/a/b/c.md");
  ASSERT_TRUE(deep.has_value());
  EXPECT_EQ(*deep, fs::canonical("/tmp").string() + "/vesk-none-such/a/b/c.md");
}

// The two texts differ only in the line ending, so the compare must be of exact bytes: a file with
// "\r\n" isn't taken for the same text with "\n".
TEST_F(SafeFile, CheckedReplaceNeedsTheExpectedBytes) {
  write_file(at("a.md"), "line\r\n");
  auto off = write_file_checked(at("a.md"), "new", std::string("line\n"));
  EXPECT_EQ(off.error().text(), "This file changed in another editor. Reload it before saving.");
  EXPECT_EQ(read_file(at("a.md")), "line\r\n");
  EXPECT_TRUE(temp_files().empty());

  // 0640 differs from the 0644 that a common umask of 022 would give a new file, so the check
  // below shows that the bits were copied.
  ASSERT_EQ(::chmod(at("a.md").c_str(), 0640), 0);
  ASSERT_TRUE(write_file_checked(at("a.md"), "new", std::string("line\r\n")).has_value());
  EXPECT_EQ(read_file(at("a.md")), "new");
  EXPECT_EQ(fs::status(at("a.md")).permissions() & fs::perms::mask, fs::perms(0640));
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(SafeFile, CheckedWriteFailuresLeaveNoTemporaryFile) {
  write_file(at("there.md"), "keep");
  // One byte over the cap, so the read of the current text refuses it before the compare with "x".
  write_file(at("big.md"), std::string(kEditCap + 1, 'x'));
  EXPECT_EQ(write_file_checked(at("there.md"), "new", std::nullopt).error().text(),
            "A file already exists here. Reload it before saving.");
  EXPECT_EQ(read_file(at("there.md")), "keep");
  // With expected text the target has to exist: a file deleted meanwhile is reported and not
  // created again.
  EXPECT_EQ(write_file_checked(at("vanished.md"), "new", std::string("old")).error().text(), "No such file or directory");
  EXPECT_FALSE(fs::exists(at("vanished.md")));
  EXPECT_EQ(write_file_checked(at("big.md"), "new", std::string("x")).error().text(),
            "This file is too large to edit in Vesk.");
  // Fails earlier than the others: the temporary file can't be made in a folder that doesn't
  // exist.
  EXPECT_EQ(write_file_checked(at("no/folder/x.md"), "new", std::nullopt).error().text(), "No such file or directory");
  EXPECT_TRUE(temp_files().empty());

  // The counterpart of the refusal for there.md: the same kind of call, without expected text,
  // succeeds where nothing exists yet.
  ASSERT_TRUE(write_file_checked(at("fresh.md"), "made", std::nullopt).has_value());
  EXPECT_EQ(read_file(at("fresh.md")), "made");
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(SafeFile, ReplacingWriteKeepsALinkALink) {
  write_file(at("target.md"), "old");
  ASSERT_EQ(::chmod(at("target.md").c_str(), 0600), 0);
  fs::create_symlink(dir / "target.md", dir / "link.md");
  // Resolving first turns the link's path into that of target.md. A rename onto link.md itself
  // would put a plain file in the link's place and leave target.md with the old text.
  auto resolved = resolve_write_path(at("link.md"));
  ASSERT_TRUE(resolved.has_value());
  ASSERT_TRUE(write_file_replacing(*resolved, "new").has_value());
  EXPECT_TRUE(fs::is_symlink(dir / "link.md"));
  EXPECT_EQ(read_file(at("link.md")), "new");
  EXPECT_EQ(fs::status(at("target.md")).permissions() & fs::perms::mask, fs::perms(0600));
  EXPECT_TRUE(temp_files().empty());
}

}  // namespace
}  // namespace vesk::core
