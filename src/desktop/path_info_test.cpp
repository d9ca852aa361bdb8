/*
 * Builds small trees with hand-written `.git` entries, with no git program involved, and compares
 * what path_info says about them with a table of expected answers. A second test sends the
 * path_info command through a TestApp to pin the exact JSON text.
 */
#include "desktop/path_info.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/test_app.hpp"

namespace vesk::desktop {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

// Googletest makes a new fixture for each test, so the folders one test builds are not there for
// the next.
class PathInfoTable : public ::testing::Test {
 protected:
  // A folder whose .git/HEAD holds `head`.
  fs::path repo(const std::string& name, const std::string& head) {
    // Relies on write_file to make the missing folders above HEAD.
    write_file(dir_ / name / ".git" / "HEAD", head);
    return dir_ / name;
  }
  testing::TempDir dir_;
};

TEST_F(PathInfoTable, AnswersFromTheFileSystemAlone) {
  const fs::path main = repo("main repo", "ref: refs/heads/main\n");
  write_file(main / "README.md", "hi");
  fs::create_directories(main / "src" / "deep");
  const fs::path feature = repo("feature", "ref: refs/heads/feature/x\n");
  // The leading spaces must go before the cut to 7 characters, or the name would be "  01234" and
  // not "0123456".
  const fs::path detached = repo("detached", "  0123456789abcdef0123456789abcdef01234567\n");
  // Without the space after "ref:" the text is no reference, so it is cut like a hash: "ref:ref".
  const fs::path no_space = repo("nospace", "ref:refs/heads/main");
  // The refs/heads/ prefix is dropped as often as it repeats, which leaves "x".
  const fs::path doubled = repo("doubled", "ref: refs/heads/refs/heads/x");
  const fs::path remote = repo("remote", "ref: refs/remotes/origin/main");
  write_file(main / ".git" / "worktrees" / "wt" / "HEAD", "ref: refs/heads/topic\n");
  // The relative path counts from the folder holding the `.git` file: from wt it leads to the
  // worktree folder inside "main repo", whose HEAD names topic, not main.
  write_file(dir_ / "wt" / ".git", "gitdir: ../main repo/.git/worktrees/wt\n");
  // A `.git` file without a "gitdir: " line, and below it a `.git` folder without HEAD, cost only
  // the branch; the folder still exists.
  write_file(dir_ / "bad-gitfile" / ".git", "nothing here");
  fs::create_directories(dir_ / "empty-git" / ".git");

  struct Case {
    std::string path;
    bool exists, is_dir;
    std::string name;
    std::optional<std::string> branch;
  };
  // The path ending in ".." has no last name to show, so its name is the whole path as written.
  // "src" lies inside a repository but has no `.git` of its own, hence no branch.
  const Case cases[] = {
      {"  " + main.string() + " \n", true, true, "main repo", "main"},
      {main.string() + "/", true, true, "main repo", "main"},
      {"/", true, true, "/", std::nullopt},
      {(main / "README.md").string(), true, false, "README.md", std::nullopt},
      {(main / "src").string(), true, true, "src", std::nullopt},
      {(main / "src" / "deep" / "..").string(), true, true, (main / "src" / "deep" / "..").string(),
       std::nullopt},
      {feature.string(), true, true, "feature", "feature/x"},
      {detached.string(), true, true, "detached", "0123456"},
      {no_space.string(), true, true, "nospace", "ref:ref"},
      {doubled.string(), true, true, "doubled", "x"},
      {remote.string(), true, true, "remote", "refs/remotes/origin/main"},
      {(dir_ / "wt").string(), true, true, "wt", "topic"},
      {(dir_ / "bad-gitfile").string(), true, true, "bad-gitfile", std::nullopt},
      {(dir_ / "empty-git").string(), true, true, "empty-git", std::nullopt},
      {(dir_ / "missing").string(), false, false, "missing", std::nullopt},
      {"", false, false, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const PathInfo info = path_info(c.path);
    EXPECT_EQ(info.exists, c.exists);
    EXPECT_EQ(info.is_dir, c.is_dir);
    EXPECT_EQ(info.name, c.name);
    EXPECT_EQ(info.git_branch, c.branch);
  }
}

TEST_F(PathInfoTable, ReplyKeysInOrderThroughTheCommand) {
  const fs::path main = repo("r", "ref: refs/heads/main\n");
  testing::TestApp app;
  auto reply = app.call("path_info", {{"path", " " + main.string()}});
  ASSERT_TRUE(reply.ok) << reply.body;
  // Compared as text, since comparing parsed objects would not notice a changed key order.
  EXPECT_EQ(reply.body, R"({"exists":true,"isDir":true,"name":"r","gitBranch":"main"})");
  reply = app.call("path_info", {{"path", (main / "nope").string()}});
  EXPECT_EQ(reply.body, R"({"exists":false,"isDir":false,"name":"nope","gitBranch":null})");
  // A missing path is a failed command, while the empty path in the table above is a normal
  // answer.
  EXPECT_FALSE(app.call("path_info", nlohmann::json::object()).ok);
}

}  // namespace
}  // namespace vesk::desktop
