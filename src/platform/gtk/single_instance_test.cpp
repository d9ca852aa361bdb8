// The instance folder's checks and the instance lock, on a temporary folder.
#include "platform/gtk/single_instance.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

namespace vesk::platform::gtk {
namespace {

namespace fs = std::filesystem;

class InstanceFolder : public ::testing::Test {
 protected:
  InstanceFolder() {
    std::string pattern = (fs::temp_directory_path() / "vesk-instance-XXXXXX").string();
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
  }
  ~InstanceFolder() override {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  std::string at(const std::string& name) const { return (base_ / name).string(); }
  fs::path base_;
};

TEST_F(InstanceFolder, AMissingFolderIsMadePrivate) {
  const std::string folder = at("app.vesk.desktop-1");
  const mode_t old = ::umask(0);  // the mode must not depend on the umask
  auto made = private_folder(folder, ::getuid());
  ::umask(old);
  ASSERT_TRUE(made) << made.error();
  struct stat st{};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_TRUE(private_folder(folder, ::getuid())) << "a second start uses it again";
}

TEST_F(InstanceFolder, AnythingButTheUsersOwnPrivateFolderIsRefused) {
  const std::string open = at("open");
  ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
  const std::string own = at("own");
  ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
  const std::string link = at("link");
  ASSERT_EQ(::symlink(own.c_str(), link.c_str()), 0);
  const std::string file = at("file");
  std::ofstream(file) << "x";
  struct Case {
    std::string path;
    uid_t uid;
    const char* why;
  } cases[] = {
      {own, ::getuid() + 1, "it belongs to another user"},  // ours, so another user's for that uid
      {open, ::getuid(), "others may use it"},
      {link, ::getuid(), "it is a link"},
      {file, ::getuid(), "it isn't a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto got = private_folder(c.path, c.uid);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), c.path + " isn't a private folder of this user, so Vesk won't use it: " + c.why + ".");
  }
  struct stat st{};
  ASSERT_EQ(::stat(open.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u) << "a refused folder is left as it is";
}

TEST_F(InstanceFolder, ARealForeignFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  const std::string folder = at("app.vesk.desktop-0");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(private_folder(folder, ::getuid()));
}

// Without a runtime folder, another user who made the shared /tmp name first must not keep the
// program from starting: the user's own cache folder serves instead.
TEST_F(InstanceFolder, AForeignSharedFolderFallsBackToTheCacheFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  const std::string shared = at("app.vesk.desktop-0");
  ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
  const std::string cache = at("home/.cache");
  auto folder = instance_folder(nullptr, shared, cache);
  ASSERT_TRUE(folder) << folder.error();
  EXPECT_EQ(*folder, cache + "/app.vesk.desktop-instance");
  struct stat st{};
  ASSERT_EQ(::lstat(folder->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());

  EXPECT_EQ(instance_folder("/run/user/7", shared, cache), "/run/user/7");
  EXPECT_EQ(instance_folder("relative", at("mine"), cache), at("mine")) << "the shared name, when ours";
}

TEST_F(InstanceFolder, TheFirstHoldsTheLockAndALaterOneHandsOver) {
  std::atomic<int> shown{0};
  SingleInstance first;
  auto claimed = first.claim(base_.string());
  ASSERT_TRUE(claimed) << claimed.error();
  EXPECT_TRUE(*claimed);
  first.serve([&] { ++shown; });

  // The second asks while the first's loop runs.
  auto second = std::async(std::launch::async, [&] {
    SingleInstance later;
    return later.claim(base_.string(), 2000);
  });
  while (second.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
    g_main_context_iteration(nullptr, FALSE);
  auto handed = second.get();
  ASSERT_TRUE(handed) << handed.error();
  EXPECT_FALSE(*handed);
  EXPECT_EQ(shown.load(), 1);

  // Once the first has ended, the next one is the instance, over the socket file it left.
  first.release();
  std::ofstream(at("app.vesk.desktop.sock")) << "left";
  SingleInstance next;
  auto again = next.claim(base_.string(), 2000);
  ASSERT_TRUE(again) << again.error();
  EXPECT_TRUE(*again);
}

TEST_F(InstanceFolder, AHolderThatNeverAnswersIsReportedAndNotJoined) {
  SingleInstance first;
  ASSERT_TRUE(first.claim(base_.string()));
  // Its socket gone (someone removed it): a later launch must not take over the store.
  ::unlink(at("app.vesk.desktop.sock").c_str());
  SingleInstance later;
  auto got = later.claim(base_.string(), 300);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Vesk is already running, but it doesn't answer.");
}

}  // namespace
}  // namespace vesk::platform::gtk
