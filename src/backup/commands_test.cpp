#include <gtest/gtest.h>
#include <unistd.h>

#include "backup/backup_file.hpp"
#include "backup/test_support.hpp"
#include "backup/writer.hpp"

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

  void SetUp() override {
    testing::isolate_home(root.path());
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
  EXPECT_FALSE(t->state().settings.copy().backup_encrypted);
}

}  // namespace
}  // namespace vesk::backup
