#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "app/command_table.hpp"
#include "backup/backup_file.hpp"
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
  EXPECT_EQ(t->call("backup_export", {{"path", (out / "no" / "x").string()}}).error(), "No such file or directory");
  EXPECT_EQ(backup::test::files_in(out), (std::vector<std::string>{"plain.any", "sealed.any"}));

  // A link left where the partial file goes is replaced, not written through.
  testing::write_file(root / "victim", "untouched");
  fs::create_symlink(root / "victim", out / "x.veskbk.partial");
  ASSERT_TRUE(t->call("backup_export", {{"path", (out / "x.veskbk").string()}}).ok);
  EXPECT_EQ(testing::read_file(root / "victim"), "untouched");
  EXPECT_FALSE(fs::exists(fs::symlink_status(out / "x.veskbk.partial")));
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
