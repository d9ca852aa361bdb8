/*
 * Tests the backup writer from its file names up to whole automatic passes, on real SQLite files
 * and folders. The AutoBackup fixture makes an app with a copies folder and a clock that moves
 * only when told; pass_after advances it and runs one pass, and the tests then compare the
 * outcome, the names in the folder and the replies to the backup commands. The Snapshot tests work
 * below that, mostly calling snapshot_database directly with the db lock held. The record of the
 * last copy is shared by the whole process, so the fixture resets it before it makes the app.
 */
#include "backup/writer.hpp"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <thread>

#include "backup/auto_backup.hpp"
#include "backup/backup_file.hpp"
#include "backup/snapshot.hpp"
#include "backup/test_support.hpp"
#include "core/settings.hpp"

namespace vesk::backup {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;
using testing::TestApp;

TEST(BackupNames, UtcDateAndTimeWithOptionalSeconds) {
  // One millisecond before 1970 has to fall on the day before: floor gives day -1 and 23:59:59,
  // where rounding towards zero would give 1970-01-01. The last row shows that the year's four
  // digits are a minimum width: year 10000 takes five.
  struct Case {
    std::int64_t ms;
    bool seconds;
    const char* name;
  } cases[] = {
      {1'765'703'112'000, false, "vesk-backup-20251214-0905.veskbk"},
      {1'765'703'112'999, true, "vesk-backup-20251214-090512.veskbk"},
      {0, true, "vesk-backup-19700101-000000.veskbk"},
      {-1, true, "vesk-backup-19691231-235959.veskbk"},
      {951'782'400'000, false, "vesk-backup-20000229-0000.veskbk"},
      {253'402'300'800'000, false, "vesk-backup-100000101-0000.veskbk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(backup_file_name(c.ms, c.seconds), c.name);
  }
}

TEST(BackupFolderSetting, BlankIsOffAndSpacesAreTrimmed) {
  core::Settings s;
  EXPECT_FALSE(backup_folder(s));
  // U+3000 is the ideographic space, which trimming only ASCII blanks would leave as a folder
  // name.
  s.backup_folder = " \t\u3000";
  EXPECT_FALSE(backup_folder(s));
  s.backup_folder = "  /tmp/copies \n";
  EXPECT_EQ(backup_folder(s), fs::path("/tmp/copies"));
}

TEST(Snapshot, CopiesWalOnlyCommitsAndNotAnotherConnectionsOpenWrite) {
  TestApp t;
  const std::string db_path = t.state().db_path;
  {
    auto db = t.db().lock();
    // Without automatic checkpoints the notes stay in the write-ahead log, so a plain copy of the
    // main file would miss them.
    ASSERT_TRUE(db->exec("PRAGMA wal_autocheckpoint = 0"));
  }
  for (int i = 0; i < 300; ++i) backup::test::add_note(t, "note " + std::to_string(1000 + i));
  ASSERT_GT(fs::file_size(db_path + "-wal"), 100'000u);  // the commits live only in the log

  auto other = core::Db::open(db_path);
  ASSERT_TRUE(other);
  // BEGIN IMMEDIATE takes the write lock, and the insert stays uncommitted while the snapshot is
  // made. In WAL mode the live connection can still read beside it.
  ASSERT_TRUE(other->exec("BEGIN IMMEDIATE; INSERT INTO items(id, kind, title, created_at, updated_at) "
                          "VALUES ('x', 'note', 'uncommitted', 1, 1)"));
  // Outlives the block below, which holds the db lock only while the snapshot is made.
  std::vector<std::uint8_t> bytes;
  {
    auto db = t.db().lock();
    auto snap = snapshot_database(*db, database_dir(db_path));
    ASSERT_TRUE(snap) << snap.error().text();
    bytes = std::move(*snap);
  }
  ASSERT_TRUE(other->exec("ROLLBACK"));

  TempDir out;
  // Written alone, with no "-wal" beside it, so the notes can only be found if the bytes are a
  // complete database.
  testing::write_file(out / "copy.db", std::string(bytes.begin(), bytes.end()));
  auto copy = core::Db::open((out / "copy.db").string());
  ASSERT_TRUE(copy);
  auto check = copy->prepare("PRAGMA integrity_check");
  ASSERT_TRUE(check && *check->step());
  EXPECT_EQ(*check->text(0), "ok");
  const auto names = backup::test::titles_in(*copy);
  EXPECT_EQ(names.size(), 301u);  // the welcome note and 300
  EXPECT_EQ(std::count(names.begin(), names.end(), "uncommitted"), 0);
  // The temporary copy was made in this same folder and must be gone once the call returns.
  for (const auto& f : backup::test::files_in(fs::path(db_path).parent_path()))
    EXPECT_EQ(f.rfind("vesk-snapshot-", 0), std::string::npos) << f;
}

// An app with an isolated home, a chosen copies folder and a clock set by hand. Members are
// destroyed in reverse order, so the temporary folder goes after the app.
class AutoBackup : public ::testing::Test {
 protected:
  TempDir root;
  std::optional<TestApp> t;
  fs::path folder;

  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
  void SetUp() override {
    isolated_.emplace(root.path());
    backup::test::reset_auto_backup_state();
    t.emplace();
    t->fake.clock.set(std::chrono::system_clock::now());  // file times and headers on one clock
    folder = root / "copies";
    // The blanks around the path are deliberate: copies() looks in the plain path, so the tests
    // also depend on the setting being trimmed.
    backup::test::configure(*t, {{"backupFolder", "  " + folder.string() + " "}});
  }
  // Moves the clock before the pass. The default of 61 s puts each pass in a new minute, so its
  // copy gets a name of its own without seconds: 10:00:30 becomes 10:01:31.
  PassOutcome pass_after(std::chrono::milliseconds wait = 61s) {
    t->fake.clock.advance(wait);
    return auto_backup_pass(t->app.operator*());
  }
  std::vector<std::string> copies() { return backup::test::files_in(folder); }
};

TEST_F(AutoBackup, WritesOnlyAfterChangesAndPrunesToTheKeptCount) {
  EXPECT_EQ(pass_after(), PassOutcome::Written);  // first pass, empty folder
  EXPECT_EQ(copies().size(), 1u);
  EXPECT_EQ(pass_after(), PassOutcome::Unchanged);
  EXPECT_EQ(pass_after(), PassOutcome::Unchanged);

  backup::test::add_note(*t, "one change");
  EXPECT_EQ(pass_after(), PassOutcome::Written);
  EXPECT_EQ(copies().size(), 2u);

  {  // the session index refresh is not a change of the user's data
    auto db = t->db().lock();
    // Writes made while this scope lives are left out of the change count that the next pass
    // compares with the one recorded at the last copy.
    core::UncountedChanges scope(*db);
    ASSERT_TRUE(db->exec("INSERT INTO session_index VALUES ('a.jsonl', 1, 2); "
                         "INSERT INTO sessions_fts(file, title, body) VALUES ('a.jsonl', 'hello', 'world')"));
  }
  EXPECT_EQ(pass_after(), PassOutcome::Unchanged);

  backup::test::configure(*t, {{"backupFolder", folder.string()}, {"backupKeep", 2u}});  // a meta write counts
  EXPECT_EQ(pass_after(), PassOutcome::Written);
  // There were two copies already; the third pushes out the oldest, since the new copy counts as
  // the first of the two to keep.
  EXPECT_EQ(copies().size(), 2u);
  for (int i = 0; i < 3; ++i) {
    backup::test::add_note(*t, "more " + std::to_string(i));
    EXPECT_EQ(pass_after(), PassOutcome::Written);
  }
  const auto kept = list_backups(folder);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].when_ms / 1000, t->app->now_ms() / 1000);  // the newest stays

  backup::test::configure(*t, {{"backupFolder", folder.string()}, {"backupKeep", 0u}});
  EXPECT_EQ(pass_after(), PassOutcome::Written);
  EXPECT_EQ(copies().size(), 1u);  // 0 keeps one
}

TEST_F(AutoBackup, NameCollisionsGetSecondsAndTheSameSecondReplaces) {
  t->fake.clock.set_ms(1'765'703'112'000);  // 09:05:12 UTC
  // Takes the name without seconds for this minute, so the copy made next has to add them, and
  // this file must stay as it is.
  testing::write_file(folder / "vesk-backup-20251214-0905.veskbk", "someone else's file");
  auto a = t->call("backup_now");
  ASSERT_TRUE(a.ok) << a.body;
  EXPECT_EQ(fs::path(a.json()["path"].get<std::string>()).filename(), "vesk-backup-20251214-090512.veskbk");
  EXPECT_EQ(a.json()["whenMs"], 1'765'703'112'000);
  EXPECT_EQ(a.json()["size"], fs::file_size(a.json()["path"].get<std::string>()));
  // The clock hasn't moved and the short name is still taken, so the second copy gets the same
  // name with seconds and replaces the first.
  auto b = t->call("backup_now");
  ASSERT_TRUE(b.ok) << b.body;
  EXPECT_EQ(b.json()["path"], a.json()["path"]);
  EXPECT_EQ(copies(), (std::vector<std::string>{"vesk-backup-20251214-0905.veskbk", "vesk-backup-20251214-090512.veskbk"}));
}

TEST_F(AutoBackup, HourAndDayCountFromTheLastCopy) {
  backup::test::configure(*t, {{"backupFolder", folder.string()}, {"backupEvery", "hour"}});
  EXPECT_EQ(pass_after(), PassOutcome::Written);
  backup::test::add_note(*t, "a");
  // One millisecond short of an hour. The refused pass doesn't restart the count, so 1 ms more
  // makes 3,600,000 and the copy is due.
  EXPECT_EQ(pass_after(3'599'999ms), PassOutcome::TooSoon);
  EXPECT_EQ(pass_after(1ms), PassOutcome::Written);

  // Saving the settings is itself a change, so no note is needed here: only the interval holds the
  // next pass off, at 23 h, until 24 h have gone by.
  backup::test::configure(*t, {{"backupFolder", folder.string()}, {"backupEvery", "day"}});
  EXPECT_EQ(pass_after(23h), PassOutcome::TooSoon);
  EXPECT_EQ(pass_after(1h), PassOutcome::Written);

  backup::test::configure(*t, {{"backupFolder", folder.string()}, {"backupEvery", "Hourly"}});
  EXPECT_EQ(pass_after(1s), PassOutcome::Written);  // not a known value: every change
}

TEST_F(AutoBackup, FirstPassComparesTheNewestCopyWithTheDatabaseFiles) {
  fs::create_directories(folder);
  // Newer than the database files, and not after the pass's own time (61 s on).
  const std::string header = R"({"version":1,"createdMs":)" + std::to_string(t->app->now_ms() + 30'000) +
                             R"(,"app":"0.5.0","encrypted":false})";
  // A header is enough to date a copy, so nothing follows it. Before it come these seven
  // characters and its length.
  std::string file = "VESKBK1";
  // The length as four bytes, lowest first: 300 would be 2C 01 00 00 in hex.
  for (int s = 0; s < 32; s += 8) file.push_back(static_cast<char>(header.size() >> s));
  testing::write_file(folder / "from-later.veskbk", file + header);
  // The copy is dated 30 s on and the pass runs at 61 s, so by then it is 31 s old and newer than
  // the database files. Its name isn't one the copier gives, yet it counts as the newest copy.
  EXPECT_EQ(pass_after(), PassOutcome::Unchanged);
  EXPECT_EQ(copies().size(), 1u);
}

// Copies dated in the future (a clock that was once ahead, a file from elsewhere) rank behind the
// real ones: they neither hold the next copy off nor push real copies out when pruning.
TEST_F(AutoBackup, CopiesFromTheFutureRankBehindTheRealOnes) {
  fs::create_directories(folder);
  const std::int64_t year = 365LL * 86'400'000;
  // Writes a file that has only a header, dated as asked.
  auto plant = [&](const std::string& name, std::int64_t created) {
    const std::string header = R"({"version":1,"createdMs":)" + std::to_string(created) +
                               R"(,"app":"0.5.0","encrypted":false})";
    std::string file = "VESKBK1";
    for (int s = 0; s < 32; s += 8) file.push_back(static_cast<char>(header.size() >> s));
    testing::write_file(folder / name, file + header);
  };
  // Both have names the copier itself would give, so pruning may delete them and only their rank
  // decides.
  plant(backup_file_name(t->app->now_ms() + year, false), t->app->now_ms() + year);
  plant(backup_file_name(t->app->now_ms() + year + 60'000, false), t->app->now_ms() + year + 60'000);
  backup::test::configure(*t,
                          {{"backupFolder", folder.string()}, {"backupEvery", "hour"}, {"backupKeep", 3u}});
  {  // as after a restore: the next pass counts from the folder's newest copy
    auto autos = lock_auto_backup_state();
    autos->initialized = true;
    // No count of changes is negative, so the pass sees a change and only the hour could hold it
    // off.
    autos->last_total_changes = -1;
  }
  EXPECT_EQ(pass_after(), PassOutcome::Written) << "a future copy is no recent copy";
  std::vector<std::string> real;
  // With the pass above this makes four real copies. The two future ones are pruned first, one
  // each by the first two runs, and the third run drops the oldest real copy, the one from the
  // pass.
  for (int i = 0; i < 3; ++i) {
    t->fake.clock.advance(std::chrono::minutes(2));
    auto made = t->call("backup_now");
    ASSERT_TRUE(made.ok) << made.body;
    real.push_back(fs::path(made.json()["path"].get<std::string>()).filename().string());
  }
  std::sort(real.begin(), real.end());
  EXPECT_EQ(copies(), real) << "keep 3 keeps the three real copies";

  // Both the name and the header lie in the future, so the file belongs last in the list although
  // its date is the latest.
  plant("vesk-backup-29991231-2359.veskbk", t->app->now_ms() + 100 * year);
  auto listed = t->call("backup_list").json();
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(fs::path(listed[0]["path"].get<std::string>()).filename(), real.back()) << "the newest real copy first";
  EXPECT_EQ(fs::path(listed[3]["path"].get<std::string>()).filename(), "vesk-backup-29991231-2359.veskbk");
}

// Pruning deletes only the copier's own copies: a backup the person exported into the folder
// stays, whatever the count to keep.
TEST_F(AutoBackup, PruningNeverDeletesWhatThePersonExportedThere) {
  backup::test::configure(*t, {{"backupFolder", folder.string()}, {"backupKeep", 1u}});
  // Near misses of the copier's names: no pattern at all, the right time under another prefix, and
  // the right prefix without a time.
  const std::vector<std::string> exports = {"before the move.veskbk", "vesk-export-20251214-0905.veskbk",
                                            "vesk-backup-today.veskbk"};
  for (const auto& name : exports) {
    auto r = t->call("backup_export", {{"path", (folder / name).string()}, {"password", nullptr}});
    ASSERT_TRUE(r.ok) << r.body;
  }
  testing::CallResult made;
  // With one copy to keep, each run deletes the one before it, so only the last of the three is
  // left beside the exports.
  for (int i = 0; i < 3; ++i) {
    t->fake.clock.advance(std::chrono::minutes(2));
    made = t->call("backup_now");
    ASSERT_TRUE(made.ok) << made.body;
  }
  auto expected = exports;
  expected.push_back(fs::path(made.json()["path"].get<std::string>()).filename().string());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(copies(), expected);
}

TEST_F(AutoBackup, NoFolderOrNoPasswordWritesNothing) {
  backup::test::configure(*t, {{"backupFolder", "   "}});
  EXPECT_EQ(pass_after(), PassOutcome::NoFolder);
  auto none = t->call("backup_now");
  EXPECT_EQ(none.error(), "Choose a folder to keep copies in first.");

  backup::test::configure(*t, {{"backupFolder", folder.string()}, {"backupEncrypted", true}});
  // The password is read before the folder is looked at or a snapshot taken, so nothing has been
  // written when it is missing.
  EXPECT_EQ(pass_after(), PassOutcome::Failed);
  auto sealed = t->call("backup_now");
  EXPECT_EQ(sealed.error(),
            "Couldn't read the backup password from the system keychain: No matching entry found in secure storage");
  EXPECT_TRUE(copies().empty());

  // Until a copy succeeds, the last automatic failure and its reason are there for the pane.
  const std::string no_password =
      "Couldn't read the backup password from the system keychain: No matching entry found in secure storage";
  auto info = t->call("app_info").json();
  EXPECT_EQ(info["lastBackupFailure"]["message"], no_password);
  // The clock hasn't moved since the pass, so the failure carries exactly this time.
  EXPECT_EQ(info["lastBackupFailure"]["whenMs"], t->app->now_ms());

  ASSERT_TRUE(t->call("backup_set_password", {{"password", "backup pass 1"}}).ok);
  EXPECT_EQ(t->call("app_info").json()["lastBackupFailure"]["message"], no_password) << "still, until a copy";
  auto made = t->call("backup_now");
  ASSERT_TRUE(made.ok) << made.body;
  // A successful copy by hand clears the failure that the automatic pass recorded.
  EXPECT_TRUE(t->call("app_info").json()["lastBackupFailure"].is_null());
  const std::string bytes = testing::read_file(made.json()["path"].get<std::string>());
  // The header stays readable in an encrypted copy, so the flag can be found in the raw bytes.
  EXPECT_NE(bytes.find("\"encrypted\":true"), std::string::npos);
}

// A store damaged on disk copies as damaged pages, which a restore refuses: the snapshot is
// checked before anything is written or pruned, on both paths.
TEST_F(AutoBackup, ADamagedStoreIsNotBackedUpAndTheFolderKeepsItsCopies) {
  const std::string data = (root / "data").string();
  // Replaces the fixture's app with one in a known folder, because the test has to reach the
  // database file itself.
  t.reset();
  t.emplace(data);
  t->fake.clock.set(std::chrono::system_clock::now());
  backup::test::configure(*t, {{"backupFolder", folder.string()}, {"backupKeep", 3u}});
  for (int copy = 0; copy < 3; ++copy) {
    // Notes of over 400 characters fill many pages, so the zeroed third of the file is sure to hit
    // some in use.
    for (int i = 0; i < 100; ++i)
      backup::test::add_note(*t, "copy " + std::to_string(copy) + " note " + std::to_string(i) + std::string(400, 'x'));
    ASSERT_EQ(pass_after(), PassOutcome::Written);
  }
  const auto good = copies();
  ASSERT_EQ(good.size(), 3u);
  {
    auto db = t->db().lock();
    // Moves everything into the main file. Pages still in the log would otherwise be read in place
    // of the damaged ones.
    ASSERT_TRUE(db->exec("PRAGMA wal_checkpoint(TRUNCATE)"));
  }
  t.reset();
  {  // zero the middle third of the file
    // For a file of 300,000 bytes this clears 100,000 up to 199,999. The first page, with SQLite's
    // header, is left, so the app still starts and the damage is met only when a copy is made.
    const auto size = fs::file_size(data + "/vesk.db");
    std::fstream file(data + "/vesk.db", std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(size / 3));
    const std::string zeros(size / 3, '\0');
    file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  }
  // Newer than the copies (dated by the test's clock), so the first automatic pass sees a change.
  fs::last_write_time(data + "/vesk.db", fs::file_time_type::clock::now() + 1h);
  // Makes the next app act as after a new start, with nothing remembered of the earlier copies.
  backup::test::reset_auto_backup_state();
  t.emplace(data);
  t->fake.clock.set(std::chrono::system_clock::now());
  // As many tries as there are copies to keep: if the damaged copies were written, three of them
  // would push out every good one.
  for (int i = 0; i < 3; ++i) {
    t->fake.clock.advance(61s);
    auto r = t->call("backup_now");
    EXPECT_FALSE(r.ok) << r.body;
    EXPECT_EQ(r.error(), kDamagedDatabase);
  }
  EXPECT_EQ(pass_after(), PassOutcome::Failed);
  auto exported = t->call("backup_export", {{"path", (root / "export.veskbk").string()}, {"password", nullptr}});
  EXPECT_EQ(exported.error(), kDamagedDatabase);
  EXPECT_EQ(copies(), good);
  // A snapshot that fails the check is removed just like one that passes.
  for (const auto& f : backup::test::files_in(data)) EXPECT_FALSE(f.starts_with("vesk-snapshot-")) << f;
}

// A broken index passes SQLite's quick check but not the integrity check the restore makes: such a
// store is not backed up, and the copies that would restore stay.
TEST_F(AutoBackup, AStoreWithABrokenIndexIsNotBackedUp) {
  backup::test::configure(*t, {{"backupFolder", folder.string()}, {"backupKeep", 2u}});
  for (int i = 0; i < 2; ++i) {
    backup::test::add_note(*t, "good " + std::to_string(i));
    ASSERT_EQ(pass_after(), PassOutcome::Written);
  }
  const auto good = copies();
  {  // an index that claims another column than the one it holds
    auto db = t->db().lock();
    // The entries were built from column a, 1 and 3, but the changed schema says they come from b,
    // where the rows hold 20 and 40.
    ASSERT_TRUE(db->exec("CREATE TABLE extra(a, b); CREATE INDEX extra_a ON extra(a);"
                         "INSERT INTO extra VALUES (1, 20), (3, 40);"
                         "PRAGMA writable_schema = ON;"
                         "UPDATE sqlite_master SET sql = 'CREATE INDEX extra_a ON extra(b)' WHERE name = 'extra_a';"
                         "PRAGMA writable_schema = OFF;"));
    auto version = db->prepare("PRAGMA schema_version");
    ASSERT_TRUE(version && *version->step());
    const std::int64_t v = *version->integer(0);
    // Ends the read before the version is written on the same connection.
    version->reset();
    // A new schema version makes SQLite read the schema again; until then this connection would go
    // on using the index as first defined.
    ASSERT_TRUE(db->exec("PRAGMA schema_version = " + std::to_string(v + 1)));
    // Proves the premise: quick_check doesn't compare index entries with their rows, so only the
    // full integrity check can refuse this store.
    auto quick = db->prepare("PRAGMA quick_check");
    ASSERT_TRUE(quick && *quick->step());
    ASSERT_EQ(*quick->text(0), "ok") << "the damage a quick check misses";
  }
  auto r = t->call("backup_now");
  EXPECT_EQ(r.error(), kDamagedDatabase);
  EXPECT_EQ(pass_after(), PassOutcome::Failed);
  EXPECT_EQ(t->call("app_info").json()["lastBackupFailure"]["message"], kDamagedDatabase);
  EXPECT_EQ(copies(), good);
}

// A copies folder that went away (a drive not plugged in) is not made again underneath.
TEST_F(AutoBackup, AFolderThatWentAwayIsNotMadeAgain) {
  EXPECT_TRUE(fs::is_directory(folder)) << "made when chosen";
  // The setting still names the folder, as it would with its drive unplugged.
  fs::remove_all(folder);
  const std::string sentence = "The folder for copies, " + folder.string() +
                               ", can't be reached. Connect its drive, or choose another folder.";
  EXPECT_EQ(t->call("backup_now").error(), sentence);
  EXPECT_EQ(pass_after(), PassOutcome::Failed);
  EXPECT_EQ(t->call("app_info").json()["lastBackupFailure"]["message"], sentence);
  // Neither the command nor the automatic pass made the folder again.
  EXPECT_FALSE(fs::exists(folder));
}

// Each copy is first taken in the data folder; one that cannot be written there says what to do.
TEST(Snapshot, AnUnwritableFolderSaysWhatThePersonCanDo) {
  TestApp t;
  auto db = t.db().lock();
  auto snap = snapshot_database(*db, "/sys");  // refuses new files even to root
  // The message can only be checked where the folder really refuses new files.
  if (snap) GTEST_SKIP() << "this system lets /sys be written";
  EXPECT_EQ(snap.error().text(),
            "Vesk can't write in its data folder /sys, where every backup is first copied (Permission denied). "
            "Make the folder writable for your user, or mount its disk read-write, then try again.");
}

// The snapshot holds everything the store does, so it is as private as the store while it exists.
TEST(Snapshot, TheTemporaryCopyIsPrivateWhileItExists) {
  TestApp t;
  // About a megabyte of notes, so that each snapshot lasts long enough for the loop below to catch
  // its file.
  for (int i = 0; i < 2000; ++i) backup::test::add_note(t, "note " + std::to_string(i) + std::string(500, 'y'));
  const fs::path folder = database_dir(t.state().db_path);
  // With no mask, files get exactly the mode they are created with. A usual mask could hide a
  // snapshot made with wider rights.
  const mode_t old = ::umask(0);
  std::atomic<bool> done{false};
  // Makes snapshots over and over, at most 20, while the main thread watches the folder. It stops
  // early once a mode has been seen.
  std::thread copier([&] {
    for (int round = 0; round < 20 && !done; ++round) {
      auto db = t.db().lock();
      EXPECT_TRUE(snapshot_database(*db, folder));
    }
    // Also ends the watching loop when no snapshot was caught.
    done = true;
  });
  std::set<mode_t> modes;
  while (!done) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
      struct stat st{};
      // A snapshot can vanish between the listing and lstat; the failed call is then passed over.
      if (e.path().filename().string().starts_with("vesk-snapshot-") && ::lstat(e.path().c_str(), &st) == 0)
        modes.insert(st.st_mode & 0777);
    }
    if (!modes.empty()) done = true;
  }
  // The mask belongs to the whole process, so the thread must end before the old one is put back.
  copier.join();
  ::umask(old);
  ASSERT_FALSE(modes.empty()) << "no snapshot was seen";
  // A set with this one value: a file seen even once with another mode would add a second.
  EXPECT_EQ(modes, std::set<mode_t>{0600});
}

// What a crash during a backup left is gone after the next start; one in use is left alone.
TEST(Snapshot, StaleSnapshotsAndTheirJournalsGoAtStartUp) {
  TempDir root;
  const fs::path data = root / "data";
  { TestApp first(data.string()); }
  const std::string stale = "vesk-snapshot-0123456789abcdef0123456789abcdef.db";
  const std::string busy = "vesk-snapshot-fedcba9876543210fedcba9876543210.db";
  // A snapshot with its journal, one in use, a log whose database is already gone, and a file that
  // shares only the prefix.
  for (const auto& name : std::vector<std::string>{stale, stale + "-journal", busy, "vesk-snapshot-aaaa.db-wal",
                                                   "vesk-snapshot-notes.txt"})
    testing::write_file(data / name, "rows the user deleted");
  // An flock belongs to the open file, not to the process, so this lock also holds against the app
  // started below in the same process.
  const int holder = ::open((data / busy).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  { TestApp again(data.string()); }
  ::close(holder);
  // Read after the second app has started and closed again; the removal is part of its start.
  const auto left = backup::test::files_in(data);
  EXPECT_EQ(std::count(left.begin(), left.end(), stale), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), stale + "-journal"), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), "vesk-snapshot-aaaa.db-wal"), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), busy), 1) << "a snapshot in use stays";
  EXPECT_EQ(std::count(left.begin(), left.end(), "vesk-snapshot-notes.txt"), 1) << "only snapshots go";
}

}  // namespace
}  // namespace vesk::backup
