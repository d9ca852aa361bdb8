#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "app/command_table.hpp"
#include "backup/backup_file.hpp"
#include "backup/export.hpp"
#include "core/file_system.hpp"
#include "backup/test_support.hpp"
#include "backup/writer.hpp"
#include "core/command.hpp"
#include "core/settings_owner.hpp"

namespace vesk::backup {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestApp;

class BackupCommands : public ::testing::Test {
 protected:
  TempDir root;
  std::optional<TestApp> t;
  fs::path data, out;

  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
  void SetUp() override {
    isolated_.emplace(root.path());
    backup::test::reset_auto_backup_state();
    t.emplace((root / "data").string());
    data = root / "data";
    out = root / "out";
    fs::create_directories(out);
  }
  std::string db() { return t->state().db_path; }
};

TEST_F(BackupCommands, ListWithoutAFolderOrWithAMissingOneIsEmpty) {
  EXPECT_EQ(t->call("backup_list").body, "[]");
  backup::test::configure(*t, {{"backupFolder", (root / "nowhere").string()}});
  EXPECT_EQ(t->call("backup_list").body, "[]");
  ASSERT_TRUE(t->call("backup_now").ok);
  auto listed = t->call("backup_list").json();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["path"].get<std::string>().rfind((root / "nowhere").string(), 0), 0u);
}

TEST_F(BackupCommands, ExportAndCopyRefuseTheLiveDatabaseHoweverItIsSpelled) {
  fs::create_symlink(db(), out / "link-to-db");
  fs::create_symlink(data, out / "link-to-data");
  ASSERT_EQ(::link(db().c_str(), (out / "hard-link").c_str()), 0);
  const std::string spellings[] = {
      db(),
      data.string() + "//vesk.db",
      data.string() + "/./vesk.db",
      (out / ".." / "data" / "vesk.db").string(),
      (out / "link-to-db").string(),
      (out / "link-to-data" / "vesk.db").string(),
      (out / "hard-link").string(),
      db() + "-wal",
      db() + "-shm",
      db() + "-journal",
      (out / "link-to-data" / "vesk.db-wal").string(),
  };
  const auto before = testing::read_file(db());
  for (const auto& target : spellings) {
    SCOPED_TRACE(target);
    EXPECT_EQ(t->call("backup_export", {{"path", target}, {"password", nullptr}}).error(),
              "Pick a different place for the backup.");
    EXPECT_EQ(t->call("backup_db", {{"dest", target}}).error(), "Pick a different place for the backup.");
  }
  EXPECT_EQ(testing::read_file(db()), before);
  EXPECT_EQ(backup::test::titles(*t).size(), 1u);  // the welcome note, still readable
}

TEST_F(BackupCommands, ExportIsSealedOnlyWithAPasswordAndTouchesNoBookkeeping) {
  backup::test::configure(*t, {{"backupEncrypted", true}});
  ASSERT_TRUE(t->call("backup_export", {{"path", (out / "plain.any").string()}, {"password", ""}}).ok);
  ASSERT_TRUE(t->call("backup_export", {{"path", (out / "sealed.any").string()}, {"password", "export pw 1"}}).ok);
  EXPECT_NE(testing::read_file(out / "plain.any").find("\"encrypted\":false"), std::string::npos);
  EXPECT_NE(testing::read_file(out / "sealed.any").find("\"encrypted\":true"), std::string::npos);
  EXPECT_FALSE(lock_auto_backup_state()->initialized);
  EXPECT_EQ(t->call("backup_export", {{"path", (out / "no" / "x").string()}}).error(),
            "Couldn't write the backup in " + (out / "no").string() + ": No such file or directory");
  EXPECT_EQ(backup::test::files_in(out), (std::vector<std::string>{"plain.any", "sealed.any"}));
}

// Whatever sits where the partial file goes and is not a stale one of ours (a link, a pipe,
// another user's file in a shared folder) gets nothing, is left alone, and holds nothing up.
TEST_F(BackupCommands, APlantedPartialFileGetsNothingAndHoldsNothingUp) {
  testing::write_file(root / "victim", "untouched");
  const fs::path target = out / "x.veskbk", partial = out / "x.veskbk.partial";
  struct Case {
    const char* name;
    std::function<void()> plant;
  } cases[] = {
      {"a link", [&] { fs::create_symlink(root / "victim", partial); }},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(partial.c_str(), 0666), 0); }},
      {"another user's file",
       [&] {
         testing::write_file(partial, "theirs");
         ASSERT_EQ(::chown(partial.c_str(), 65534, 65534), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "another user's file" && ::geteuid() != 0) continue;  // needs root to plant
    c.plant();
    struct stat before {};
    ASSERT_EQ(::lstat(partial.c_str(), &before), 0);
    EXPECT_EQ(t->call("backup_export", {{"path", target.string()}}).error(),
              "Couldn't write the backup: " + partial.string() + " is in the way. Remove it and try again.");
    struct stat after {};
    ASSERT_EQ(::lstat(partial.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_FALSE(fs::exists(target));
    fs::remove(partial);
  }
  EXPECT_EQ(testing::read_file(root / "victim"), "untouched");

  // A regular file of ours is what an earlier run left: it is replaced.
  testing::write_file(partial, "half of an older copy");
  ASSERT_TRUE(t->call("backup_export", {{"path", target.string()}}).ok);
  EXPECT_EQ(backup::test::files_in(out), std::vector<std::string>{"x.veskbk"});
}

// A write that fails part way (here at a file-size limit; a full disk alike) leaves no partial
// file behind, and the sentence names the folder.
TEST_F(BackupCommands, AFailedWriteLeavesNoPartialFile) {
  const fs::path target = out / "big.veskbk";
  backup::test::ScriptedOps ops;
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto old_signal = std::signal(SIGXFSZ, SIG_IGN);
  ops.before = [&](const std::string& name) {
    if (name != "write:big.veskbk.partial") return;
    struct rlimit small = old;
    small.rlim_cur = 1000;  // the snapshot is already read; the backup is bigger than this
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  };
  auto written = export_backup(*t->app, target, nullptr, ops);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_signal);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text(), "Couldn't write the backup in " + out.string() + ": File too large");
  EXPECT_TRUE(backup::test::files_in(out).empty());

  class FullDisk : public FileOps {
    Status write_new(const fs::path&, std::span<const std::uint8_t>) override { return fail(core::io_error(ENOSPC)); }
  } full;
  auto refused = export_backup(*t->app, target, nullptr, full);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "There's no space left in " + out.string() + " for the backup.");
}

TEST_F(BackupCommands, PlainCopyReplacesAnEarlierOneButNeverAFolder) {
  const fs::path dest = out / "copy.db";
  testing::write_file(dest, "an earlier copy");
  ASSERT_TRUE(t->call("backup_db", {{"dest", dest.string()}}).ok);
  EXPECT_EQ(backup::test::titles_in_file(dest).size(), 1u);
  EXPECT_EQ(testing::read_file(dest).rfind("SQLite format 3", 0), 0u);

  fs::create_directories(out / "a-folder");
  EXPECT_EQ(t->call("backup_db", {{"dest", (out / "a-folder").string()}}).error(), "Is a directory");
  EXPECT_TRUE(fs::is_directory(out / "a-folder"));

  // A failing vacuum keeps the earlier copy (it used to be deleted first).
  testing::write_file(out / "keep.db", "keep me");
  fs::create_directories(out / "keep.db.partial");
  EXPECT_FALSE(t->call("backup_db", {{"dest", (out / "keep.db").string()}}).ok);
  EXPECT_EQ(testing::read_file(out / "keep.db"), "keep me");
}

// The copy's connection reads "file:" names as URIs: a destination spelled so must still be a path
// (never the live database), and what lands on disk is private like the database itself.
TEST_F(BackupCommands, CopyDestinationIsAPathAndEveryCopyIsPrivate) {
  auto mode = [](const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 07777;
  };
  // Read as a URI this would name the live database's folder; as a path it names a missing folder.
  EXPECT_EQ(t->call("backup_db", {{"dest", "file:" + db()}}).error(), "No such file or directory");
  EXPECT_EQ(backup::test::files_in(data),
            (std::vector<std::string>{"vesk.db", "vesk.db-shm", "vesk.db-wal"}));

  // Relative to the working folder, "file:x.db" is an ordinary file name.
  auto relative = [&] {
    const testing::ScopedCurrentDir in_out(out);
    return t->call("backup_db", {{"dest", "file:copy.db"}});
  }();
  ASSERT_TRUE(relative.ok) << relative.body;
  EXPECT_EQ(backup::test::titles_in_file(out / "file:copy.db").size(), 1u);

  ASSERT_TRUE(t->call("backup_db", {{"dest", (out / "plain.db").string()}}).ok);
  ASSERT_TRUE(t->call("backup_export", {{"path", (out / "x.veskbk").string()}}).ok);
  EXPECT_EQ(mode(data), 0700u);
  for (const fs::path& file : {fs::path(db()), fs::path(db() + "-wal"), fs::path(db() + "-shm"),
                               out / "file:copy.db", out / "plain.db", out / "x.veskbk"}) {
    SCOPED_TRACE(file.string());
    EXPECT_EQ(mode(file), 0600u);
  }
}

// The backup commands take their password as the lockbox commands do: out of the request at once.
TEST_F(BackupCommands, PasswordsAreWipedFromTheRequest) {
  for (const char* name : {"backup_export", "backup_restore", "backup_set_password"}) {
    SCOPED_TRACE(name);
    nlohmann::json args = {{"path", (out / "nowhere" / "x").string()}, {"password", "Canary-Backup"}};
    const std::string command = name, window = "main";
    const core::CommandSpec* entry = app::command_table().find(command);
    ASSERT_NE(entry, nullptr);
    (void)entry->handler(core::Call{*t->app, command, args, window});
    EXPECT_EQ(args["password"], "");
  }
}

TEST_F(BackupCommands, PasswordIsCheckedThenStoredOrRemoved) {
  auto stored = [&] { return t->fake.credentials.peek(kCredentialService, kPasswordAccount); };
  EXPECT_TRUE(t->call("backup_set_password", {{"password", nullptr}}).ok);  // nothing stored yet
  EXPECT_EQ(t->call("backup_set_password", {{"password", "seven77"}}).error(),
            "Use at least 8 characters for the backup password.");
  EXPECT_FALSE(stored());
  ASSERT_TRUE(t->call("backup_set_password", {{"password", "ñandúñan"}}).ok);  // 8 letters, 12 bytes
  EXPECT_EQ(stored(), "ñandúñan");

  t->fake.credentials.fail_next("set", "Platform secure storage failure: locked");
  EXPECT_EQ(t->call("backup_set_password", {{"password", "another one"}}).error(),
            "Couldn't save to the system keychain: Platform secure storage failure: locked");
  t->fake.credentials.fail_next("remove", "Platform secure storage failure: gone away");
  EXPECT_EQ(t->call("backup_set_password", {{"password", ""}}).error(),
            "Couldn't remove the backup password from the system keychain: Platform secure storage failure: gone away");
  EXPECT_TRUE(t->call("backup_set_password", {{"password", ""}}).ok);
  EXPECT_FALSE(stored());
  EXPECT_FALSE(core::SettingsOwner::now(t->state()).backup_encrypted);
}

}  // namespace
}  // namespace vesk::backup
