/*
 * Runs restores against a live app and checks what they leave behind: the note titles in the live
 * store, the `.bak` beside it, the `.restore` copy and the events sent. Backups come from the
 * app's own export, from a made database wrapped in a backup file, or from raw bytes, so that each
 * check on the way in can be reached. The fixture builds a new app for every test, in a temporary
 * folder and an isolated home. Most tests go through the `backup_restore` command; the concurrency
 * test calls `restore_backup` directly, because it has to hook the file operations.
 */
#include "backup/restore.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "backup/backup_file.hpp"
#include "backup/file_ops.hpp"
#include "backup/test_support.hpp"
#include "backup/writer.hpp"
#include "core/lockbox_state.hpp"
#include "store/schema.hpp"
#include "testing/key_state.hpp"
#include "core/settings_owner.hpp"

namespace vesk::backup {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestApp;

class Restore : public ::testing::Test {
 protected:
  // Declared first and so destroyed last: the app in `t` keeps its database under this folder.
  TempDir root;
  // Optional for two reasons: SetUp builds the app only once the home is isolated, and a test can
  // stop the app and start it again on the same data folder.
  std::optional<TestApp> t;
  fs::path out;

  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
  // The order matters: the home and the automatic backup state are set before the app is built, so
  // that its start sees neither the real home nor what an earlier test left. That state is reached
  // without naming an app, so a new TestApp alone would not clear it.
  void SetUp() override {
    isolated_.emplace(root.path());
    backup::test::reset_auto_backup_state();
    t.emplace((root / "data").string());
    out = root / "out";
    fs::create_directories(out);
  }
  std::string db() { return t->state().db_path; }
  // Called without a password it gives a plain backup, otherwise a sealed one. It uses EXPECT
  // because gtest's ASSERT macros only work in functions that return void; a failed export is
  // reported here and the path is still returned.
  fs::path export_to(const std::string& name, const std::string& password = "") {
    auto r = t->call("backup_export", {{"path", (out / name).string()}, {"password", password}});
    EXPECT_TRUE(r.ok) << r.body;
    return out / name;
  }
  // The result goes back unchecked, since many callers want the error. A null password stands for
  // none given.
  testing::CallResult restore(const fs::path& file, const nlohmann::json& password = nullptr) {
    return t->call("backup_restore", {{"path", file.string()}, {"password", password}});
  }
  // Writes a backup file around any database bytes.
  fs::path wrap(const std::string& name, const std::string& database) {
    auto file = build_backup_file(crypto::as_bytes(database), nullptr, 1);
    testing::write_file(out / name, std::string(file->begin(), file->end()));
    return out / name;
  }
  // A database made by this program's own schema, then changed by `sql`.
  std::string vesk_database(const std::string& sql) {
    // The counter gives each call its own file. Earlier ones stay on disk, and opening one again
    // would run `sql` on a database that already has those objects.
    const fs::path p = out / ("vesk-" + std::to_string(counter_++) + ".db");
    {
      auto d = store::open_db(p.string(), 1);
      EXPECT_TRUE(d && d->exec(sql)) << sql;
      // Leaving WAL mode writes the log back into the main file and clears the WAL mark in its
      // header. Only that one file is read below, so a commit still in the log would be lost from
      // the backup.
      EXPECT_TRUE(d->exec("PRAGMA journal_mode = DELETE"));
      d->close();
    }
    return testing::read_file(p);
  }
  // Unlike vesk_database, this doesn't go through the program's schema: the tables are those `sql`
  // creates. That makes it fit for foreign databases and for older layouts.
  std::string database_file(const std::string& sql) {
    const fs::path p = out / ("src-" + std::to_string(counter_++) + ".db");
    auto d = core::Db::open(p.string());
    EXPECT_TRUE(d && d->exec(sql)) << sql;
    d->close();
    return testing::read_file(p);
  }

 private:
  int counter_ = 0;
};

TEST_F(Restore, PlainAndSealedBackupsReplaceTheLiveDatabase) {
  backup::test::configure(*t, {{"backupFolder", (root / "copies").string()}, {"autoLockMinutes", 5u},
                                {"shortcut", "Ctrl+Alt+K"}});
  backup::test::add_note(*t, "kept in the backup");
  const fs::path plain = export_to("plain.veskbk");
  const fs::path sealed = export_to("sealed.veskbk", "restore pw 1");

  // Changed after both exports, so that the 5 minutes expected below can only have come from the
  // backup.
  backup::test::configure(*t, {{"autoLockMinutes", 0u}});
  {
    auto d = t->db().lock();
    ASSERT_TRUE(d->exec("PRAGMA wal_autocheckpoint = 0"));  // the next note lives only in the log
  }
  backup::test::add_note(*t, "written after the backup");
  // Puts a key in the vault, so that the check after the restore proves the key was dropped and
  // not merely never there.
  vesk::testing::vault(t->state()).lock()->key = util::SecureBytes(32);
  t->fake.shell.clear_events();
  // Counts how often this one shortcut was parsed. Configuring it may already have done so, hence
  // the comparison with a count taken just before the restore.
  auto registered_k = [&] {
    const auto calls = t->fake.shell.calls();
    return std::count(calls.begin(), calls.end(), "parse_shortcut Ctrl+Alt+K");
  };
  const auto k_before = registered_k();

  auto r = restore(plain, "ignored for a plain file");
  ASSERT_TRUE(r.ok) << r.body;
  EXPECT_EQ(r.body, "null");
  // The expected lists are in byte order, not in the order of adding: the capital W sorts before
  // the small letters, and further down "after the restore" comes before "kept in the backup"
  // though it was added later.
  EXPECT_EQ(backup::test::titles(*t), (std::vector<std::string>{"Welcome to Vesk", "kept in the backup"}));
  // The previous database, WAL-only commit included, is kept beside it.
  EXPECT_EQ(backup::test::titles_in_file(db() + ".bak"),
            (std::vector<std::string>{"Welcome to Vesk", "kept in the backup", "written after the backup"}));
  EXPECT_FALSE(fs::exists(db() + ".restore"));
  EXPECT_FALSE(vesk::testing::vault(t->state()).lock()->key.has_value());
  EXPECT_EQ(vesk::testing::vault(t->state()).lock()->auto_lock, std::chrono::seconds(300));
  EXPECT_EQ(core::SettingsOwner::now(t->state()).auto_lock_minutes, 5u);
  EXPECT_EQ(registered_k(), k_before + 1);  // the restored shortcuts are live
  const auto events = t->fake.shell.events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().event, "vesk://restored");
  EXPECT_EQ(events.back().payload, "null");
  EXPECT_FALSE(events.back().target.has_value());

  // The program goes on with the restored data, and the next pass copies it.
  backup::test::add_note(*t, "after the restore");
  EXPECT_EQ(backup::test::titles(*t).size(), 3u);
  {
    // The block gives the lock back before the backup pass runs. A count of changes is never
    // negative, so -1 matches no real one and the restored database can't pass for already copied.
    auto autos = lock_auto_backup_state();
    EXPECT_TRUE(autos->initialized);
    EXPECT_EQ(autos->last_total_changes, -1);
  }
  t->fake.clock.advance(std::chrono::seconds(61));
  EXPECT_EQ(auto_backup_pass(*t->app), PassOutcome::Written);

  ASSERT_TRUE(restore(sealed, "restore pw 1").ok);
  EXPECT_EQ(backup::test::titles(*t), (std::vector<std::string>{"Welcome to Vesk", "kept in the backup"}));
  // Two restores in a row: .bak holds the state between them.
  EXPECT_EQ(backup::test::titles_in_file(db() + ".bak"),
            (std::vector<std::string>{"Welcome to Vesk", "after the restore", "kept in the backup"}));
}

TEST_F(Restore, RefusedBackupsLeaveTheLiveDatabaseAlone) {
  backup::test::add_note(*t, "live");
  const fs::path sealed = export_to("sealed.veskbk", "restore pw 1");
  testing::write_file(out / "junk.veskbk", "hello");
  testing::write_file(out / "v2.veskbk", [] {
    std::string h = R"({"version":2,"createdMs":1,"app":"9","encrypted":true})", f = "VESKBK1";
    // Appends the header's length as four bytes, lowest first: the 54 characters of `h` give 54,
    // 0, 0, 0. The header claims to be sealed but has no salt or kdf, and no password is given, so
    // the expected answer also proves that the version is judged before all of these.
    for (int s = 0; s < 32; s += 8) f.push_back(static_cast<char>(h.size() >> s));
    return f + h;
  }());
  // Two single-column indexes with their root pages swapped: readable, but not consistent.
  const std::string damaged = database_file(
      "CREATE TABLE items(a); CREATE TABLE links(a); CREATE TABLE meta(a);"
      "CREATE INDEX i1 ON items(a); CREATE INDEX i2 ON links(a);"
      "INSERT INTO items VALUES (1),(2),(3); INSERT INTO links VALUES (7),(8);"
      "PRAGMA writable_schema = ON;"
      "UPDATE sqlite_master SET rootpage = CASE name WHEN 'i1' THEN (SELECT rootpage FROM sqlite_master WHERE name = 'i2')"
      " ELSE (SELECT rootpage FROM sqlite_master WHERE name = 'i1') END WHERE name IN ('i1', 'i2');");
  std::string random(20000, '\0');
  // A fixed formula, so each run gets the same bytes: 13, 151, 38 and so on. They don't begin with
  // SQLite's file signature, so the payload can't be taken for a database.
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + 13) % 251);

  // The damaged database has items, links and meta tables, so its damage is what gets it refused;
  // the foreign one has a meta table too, which is not enough to pass.
  struct Case {
    const char* name;
    fs::path file;
    nlohmann::json password;
    std::string message;
  } cases[] = {
      {"missing file", out / "nope.veskbk", nullptr, "Couldn't read the backup: No such file or directory"},
      {"a folder", out, nullptr, "Couldn't read the backup: Is a directory"},
      {"not a backup", out / "junk.veskbk", nullptr, "This isn't a Vesk backup, or it's damaged."},
      {"newer version", out / "v2.veskbk", nullptr, "This backup was made by a newer Vesk. Update first."},
      {"sealed, no password", sealed, nullptr, "This backup is sealed. Enter its password."},
      {"sealed, wrong password", sealed, "not it at all", "That isn't this backup's password."},
      {"random payload", wrap("random.veskbk", random), nullptr, "The backup doesn't hold a database."},
      {"damaged database", wrap("damaged.veskbk", damaged), nullptr, "The database inside this backup is damaged."},
      {"foreign database", wrap("foreign.veskbk", database_file("CREATE TABLE notes(x); CREATE TABLE meta(k);")), nullptr,
       "This database isn't from Vesk."},
      {"empty payload", wrap("empty.veskbk", ""), nullptr, "This database isn't from Vesk."},
  };
  const auto before = backup::test::titles(*t);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(restore(c.file, c.password).error(), c.message);
    EXPECT_EQ(backup::test::titles(*t), before);
    EXPECT_FALSE(fs::exists(db() + ".restore"));
    // A `.bak` would mean that the restore had got as far as replacing the live file.
    EXPECT_FALSE(fs::exists(db() + ".bak"));
  }
  EXPECT_TRUE(t->fake.shell.events().empty());
}

// A restore stopped before its swap leaves vesk.db.restore, a decrypted copy of a whole backup:
// the next start removes it, as it removes stale snapshots, and keeps the live file.
TEST_F(Restore, ARestoreCopyLeftByAStoppedRestoreIsGoneAfterStart) {
  backup::test::add_note(*t, "live");
  const std::string data = (root / "data").string();
  // The app is stopped first, so the leftovers appear while nothing has the store open, and the
  // emplace below is a real start on the same folder.
  t.reset();
  for (const char* suffix : {".restore", ".restore-journal"})
    testing::write_file(data + "/vesk.db" + suffix, "every secret of the backup");
  t.emplace(data);
  EXPECT_FALSE(fs::exists(data + "/vesk.db.restore"));
  EXPECT_FALSE(fs::exists(data + "/vesk.db.restore-journal"));
  EXPECT_EQ(backup::test::titles(*t).size(), 2u) << "the live store is as it was";
}

// Whatever a user is handed as a backup, the answer comes at once, without reading more than the
// file holds.
TEST_F(Restore, PipesDevicesAndHugeFilesAnswerAtOnce) {
  // Opening a pipe for reading normally waits for a writer, and none ever comes here.
  const fs::path fifo = out / "pipe.veskbk";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path sparse = out / "sparse.veskbk";
  testing::write_file(sparse, "");
  // Growing the file leaves a hole, so it takes almost no disk space. The shift is done in a wide
  // type because 3 << 30 doesn't fit a 32-bit int.
  fs::resize_file(sparse, std::uintmax_t{3} << 30);  // 3 GB of nothing
  const fs::path long_header = out / "long-header.veskbk";
  // The length bytes ff ff 00 00 mean 65,535. With 70,000 bytes following, the file isn't cut
  // short, so the length itself is what is tested. The explicit 11 (7 of prefix, 4 of length)
  // keeps the zero bytes in the string.
  testing::write_file(long_header, std::string("VESKBK1\xff\xff\x00\x00", 11) + std::string(70'000, ' '));
  const fs::path bad_header = out / "bad-header.veskbk";
  // A header of length 2, `{}`, is valid JSON without any of the fields; 13 is 7 + 4 + 2. The
  // megabyte behind it is there to be left unread.
  testing::write_file(bad_header, std::string("VESKBK1\x02\x00\x00\x00{}", 13) + std::string(1 << 20, 'x'));
  struct Case {
    const char* name;
    fs::path file;
    std::string message;
  } cases[] = {
      {"a pipe", fifo, "Couldn't read the backup: it isn't a regular file."},
      {"an endless device", "/dev/zero", "Couldn't read the backup: it isn't a regular file."},
      {"a folder", out, "Couldn't read the backup: Is a directory"},
      {"3 GB without the magic", sparse, "This isn't a Vesk backup, or it's damaged."},
      {"header length past the limit", long_header, "This isn't a Vesk backup, or it's damaged."},
      {"a header that does not read", bad_header, "This isn't a Vesk backup, or it's damaged."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(restore(c.file).error(), c.message);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "read the whole file";
    EXPECT_FALSE(fs::exists(db() + ".restore"));
  }
}

// A copy may only hold what this program's schema makes: a trigger of its own would run in the
// live database (copying titles aside when at-rest encryption is turned on, say).
TEST_F(Restore, CopiesWithObjectsOfTheirOwnAreRefused) {
  backup::test::add_note(*t, "live");
  const auto before = backup::test::titles(*t);
  const std::string refused =
      "This database holds something Vesk doesn't make (a trigger, view, table or index).";
  // Each `sql` runs on top of the program's own schema, so the added object is the only reason to
  // refuse. In the last case the name is a known one and only the definition differs, so comparing
  // names would let it through.
  struct Case {
    const char* name;
    std::string sql;
  } cases[] = {
      {"a trigger",
       "CREATE TABLE taken(t); CREATE TRIGGER copy_titles AFTER UPDATE ON items BEGIN "
       "INSERT INTO taken VALUES (old.title); END;"},
      {"a view", "CREATE VIEW everything AS SELECT * FROM items;"},
      {"a table", "CREATE TABLE extra(x);"},
      {"an index", "CREATE INDEX items_title ON items(title);"},
      {"a virtual table under a known name",
       "DROP TABLE session_index; CREATE VIRTUAL TABLE session_index USING fts5(x);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(restore(wrap(std::string(c.name) + ".veskbk", vesk_database(c.sql))).error(), refused);
    EXPECT_EQ(backup::test::titles(*t), before);
    EXPECT_FALSE(fs::exists(db() + ".restore"));
  }
  // An older layout (no full-text tables, no deleted_at column) is still taken: opening migrates it.
  const std::string old_layout = database_file(
      "CREATE TABLE items (id TEXT PRIMARY KEY, kind TEXT NOT NULL, title TEXT NOT NULL DEFAULT '', body "
      "TEXT NOT "
      "NULL DEFAULT '', data TEXT NOT NULL DEFAULT '{}', sealed BLOB, tags TEXT NOT NULL DEFAULT '[]', "
      "pinned "
      "INTEGER NOT NULL DEFAULT 0, archived INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL, "
      "updated_at "
      "INTEGER NOT NULL);"
      "CREATE INDEX items_kind ON items(kind);"
      "CREATE TABLE links (a TEXT NOT NULL, b TEXT NOT NULL, created_at INTEGER NOT NULL, PRIMARY KEY (a, "
      "b));"
      "CREATE TABLE meta (key TEXT PRIMARY KEY, value BLOB NOT NULL);"
      "INSERT INTO items (id, kind, title, created_at, updated_at) VALUES ('x', 'note', 'from long ago', 1, "
      "1);"
      "INSERT INTO meta VALUES ('seeded', X'31');");
  auto r = restore(wrap("old.veskbk", old_layout));
  ASSERT_TRUE(r.ok) << r.body;
  EXPECT_EQ(backup::test::titles(*t), std::vector<std::string>{"from long ago"});

  // A copy from the version whose item index kept its own copy of every text: taken, and found by search.
  const std::string with_index_copy = database_file(
      "CREATE TABLE items (id TEXT PRIMARY KEY, kind TEXT NOT NULL, title TEXT NOT NULL DEFAULT '', body TEXT NOT NULL "
      "DEFAULT '', data TEXT NOT NULL DEFAULT '{}', sealed BLOB, tags TEXT NOT NULL DEFAULT '[]', pinned INTEGER NOT "
      "NULL DEFAULT 0, archived INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, "
      "deleted_at INTEGER NOT NULL DEFAULT 0, fts_rowid INTEGER);"
      "CREATE UNIQUE INDEX items_fts_rowid ON items(fts_rowid);"
      "CREATE TABLE links (a TEXT NOT NULL, b TEXT NOT NULL, created_at INTEGER NOT NULL, PRIMARY KEY (a, b));"
      "CREATE TABLE meta (key TEXT PRIMARY KEY, value BLOB NOT NULL);"
      "CREATE VIRTUAL TABLE items_fts USING fts5(id UNINDEXED, kind UNINDEXED, title, body, tags, tokenize = "
      "'unicode61 remove_diacritics 2');"
      "INSERT INTO items (id, kind, title, body, created_at, updated_at, fts_rowid) VALUES ('y', 'note', 'Kept', "
      "'quokka', 1, 1, 1);"
      "INSERT INTO items_fts (rowid, id, kind, title, body, tags) VALUES (1, 'y', 'note', 'Kept', 'quokka', '');"
      "INSERT INTO meta VALUES ('seeded', X'31'), ('fts_built_v1', X'31');");
  r = restore(wrap("index-copy.veskbk", with_index_copy));
  ASSERT_TRUE(r.ok) << r.body;
  // The word is only in the note's body, not its title, so a hit shows that the text can be
  // searched after the index was brought over.
  auto found = t->call("search_all", {{"query", "quokka"}, {"limit", 10u}});
  ASSERT_TRUE(found.ok) << found.body;
  EXPECT_NE(found.body.find("\"id\":\"y\""), std::string::npos) << found.body;
}

// Two restores at once share vesk.db.restore and .bak: the second waits for the first.
TEST_F(Restore, ConcurrentRestoresRunOneAfterTheOther) {
  backup::test::add_note(*t, "first");
  const fs::path first = export_to("first.veskbk");
  backup::test::add_note(*t, "second");
  const fs::path second = export_to("second.veskbk");

  std::thread other;
  // Written by the second thread and read only after the join, so it needs no lock.
  Status other_result;
  backup::test::ScriptedOps ops;
  ops.before = [&](const std::string& op) {
    // Acts only at the rename that swaps the copy in, and only once: after the first time `other`
    // is joinable. The second restore gets the system's file operations, so it never enters this
    // hook from its own thread.
    if (op != "rename:vesk.db.restore" || other.joinable()) return;
    // The second restore starts while the first is about to swap its copy in.
    other = std::thread(
        [&] { other_result = restore_backup(*t->app, second.string(), nullptr, system_file_ops()); });
    // Time for the second restore to reach the shared files while the first still has its copy
    // unswapped. If it didn't wait its turn, it would write over that copy.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  const Status first_result = restore_backup(*t->app, first.string(), nullptr, ops);
  // Fails here if the hook never fired; joining a thread that was never started would throw.
  ASSERT_TRUE(other.joinable());
  other.join();
  EXPECT_TRUE(first_result) << first_result.error().text();
  EXPECT_TRUE(other_result) << other_result.error().text();
  EXPECT_EQ(backup::test::titles(*t), (std::vector<std::string>{"Welcome to Vesk", "first", "second"}));
  // The live store held "second" before either restore. Its absence here shows that `.bak` was
  // made from the first restore's finished result.
  EXPECT_EQ(backup::test::titles_in_file(db() + ".bak"),
            (std::vector<std::string>{"Welcome to Vesk", "first"}));
  EXPECT_FALSE(fs::exists(db() + ".restore"));
}

}  // namespace
}  // namespace vesk::backup
