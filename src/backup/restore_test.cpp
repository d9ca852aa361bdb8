#include "backup/restore.hpp"

#include <gtest/gtest.h>

#include "backup/backup_file.hpp"
#include "backup/test_support.hpp"
#include "backup/writer.hpp"
#include "lockbox/lockbox_state.hpp"

namespace vesk::backup {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestApp;

class Restore : public ::testing::Test {
 protected:
  TempDir root;
  std::optional<TestApp> t;
  fs::path out;

  void SetUp() override {
    testing::isolate_home(root.path());
    backup::test::reset_auto_backup_state();
    t.emplace((root / "data").string());
    out = root / "out";
    fs::create_directories(out);
  }
  std::string db() { return t->state().db_path; }
  fs::path export_to(const std::string& name, const std::string& password = "") {
    auto r = t->call("backup_export", {{"path", (out / name).string()}, {"password", password}});
    EXPECT_TRUE(r.ok) << r.body;
    return out / name;
  }
  testing::CallResult restore(const fs::path& file, const nlohmann::json& password = nullptr) {
    return t->call("backup_restore", {{"path", file.string()}, {"password", password}});
  }
  // Writes a backup file around any database bytes.
  fs::path wrap(const std::string& name, const std::string& database) {
    auto file = build_backup_file(lockbox::as_bytes(database), nullptr, 1);
    testing::write_file(out / name, std::string(file->begin(), file->end()));
    return out / name;
  }
  std::string database_file(const std::string& sql) {
    const fs::path p = out / ("src-" + std::to_string(counter_++) + ".db");
    auto d = store::Db::open(p.string());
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

  backup::test::configure(*t, {{"autoLockMinutes", 0u}});
  {
    auto d = t->state().db.lock();
    ASSERT_TRUE(d->exec("PRAGMA wal_autocheckpoint = 0"));  // the next note lives only in the log
  }
  backup::test::add_note(*t, "written after the backup");
  t->state().vault.lock()->key = util::SecureBytes(32);
  t->fake.shell.clear_events();
  auto registered_k = [&] {
    const auto calls = t->fake.shell.calls();
    return std::count(calls.begin(), calls.end(), "parse_shortcut Ctrl+Alt+K");
  };
  const auto k_before = registered_k();

  auto r = restore(plain, "ignored for a plain file");
  ASSERT_TRUE(r.ok) << r.body;
  EXPECT_EQ(r.body, "null");
  EXPECT_EQ(backup::test::titles(*t), (std::vector<std::string>{"Welcome to Vesk", "kept in the backup"}));
  // The previous database, WAL-only commit included, is kept beside it.
  EXPECT_EQ(backup::test::titles_in_file(db() + ".bak"),
            (std::vector<std::string>{"Welcome to Vesk", "kept in the backup", "written after the backup"}));
  EXPECT_FALSE(fs::exists(db() + ".restore"));
  EXPECT_FALSE(t->state().vault.lock()->key.has_value());
  EXPECT_EQ(t->state().vault.lock()->auto_lock, std::chrono::seconds(300));
  EXPECT_EQ(t->state().settings.copy().auto_lock_minutes, 5u);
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
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + 13) % 251);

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
    EXPECT_FALSE(fs::exists(db() + ".bak"));
  }
  EXPECT_TRUE(t->fake.shell.events().empty());
}

}  // namespace
}  // namespace vesk::backup
