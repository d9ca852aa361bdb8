/*
 * Opens database files in a temporary directory and checks what open_db leaves in them: schema,
 * flags, welcome note and text index. Several tests open the same path twice: an inner block
 * prepares a state and closes its connection at the brace, then a second opening must keep,
 * migrate or rebuild what it finds. The later tests use an opened file to check the meta values,
 * reader connections and write locking. Most results are read with plain SQL, so the stored rows
 * and index entries are seen directly.
 */
#include "store/schema.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/db.hpp"
#include "core/meta.hpp"
#include "store/item_row.hpp"
#include "store/welcome.hpp"
#include "testing/test_app.hpp"

namespace vesk::store {
namespace {

using testing::TempDir;

// For queries that give a row with an integer in the first column, as a bare count(*) does even
// when nothing matches.
std::int64_t count(core::Db& db, const std::string& sql) {
  auto stmt = db.prepare(sql);
  EXPECT_TRUE(stmt.has_value());
  EXPECT_TRUE(*stmt->step());
  return *stmt->integer(0);
}

class OpenDb : public ::testing::Test {
 protected:
  // Declared before `path`, whose initialiser uses it.
  TempDir dir;
  std::string path = (dir / "vesk.db").string();
  // The fixed time 1000 is what the welcome note's created_at and updated_at are checked against.
  core::Db open() {
    auto db = open_db(path, 1000);
    EXPECT_TRUE(db.has_value()) << (db ? "" : db.error().text());
    return std::move(*db);
  }
};

TEST_F(OpenDb, NewFileHasTheSixTablesTheFlagsAndTheWelcomeNote) {
  core::Db db = open();
  // Seven names, because items_fts_source is a view and sqlite_master lists views beside tables.
  for (const char* table : {"items", "links", "meta", "items_fts", "sessions_fts", "session_index", "items_fts_source"})
    EXPECT_EQ(count(db, std::string("SELECT count(*) FROM sqlite_master WHERE name = '") + table + "'"), 1) << table;
  for (const char* key : {"fts_built_v1", "seeded"}) {
    auto value = core::meta_get(db, key);
    ASSERT_TRUE(value && value->has_value()) << key;
    EXPECT_EQ(std::string((*value)->begin(), (*value)->end()), "1");
  }
  auto rows = load_item_rows(db);
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 1u);
  const ItemRow& welcome = rows->front();
  EXPECT_EQ(welcome.title, "Welcome to Vesk");
  // Any edit to the welcome text that changes its length in bytes must change this number too.
  EXPECT_EQ(welcome.body.size(), 998u);
  EXPECT_EQ(welcome.body.back(), '\n');
  EXPECT_EQ(welcome.tags, "[\"vesk\"]");
  EXPECT_TRUE(welcome.pinned);
  EXPECT_EQ(welcome.created_at, 1000);
  EXPECT_EQ(welcome.updated_at, 1000);
  // The row stores the JSON array ["vesk"]; the index reads its tags through the view, which joins
  // them into the bare word.
  EXPECT_EQ(count(db, "SELECT count(*) FROM items_fts WHERE tags = 'vesk'"), 1);
}

TEST_F(OpenDb, SecondOpeningChangesNothing) {
  std::string first_id;
  {
    core::Db db = open();
    first_id = (*load_item_rows(db))[0].id;
  }
  core::Db db = open();
  auto rows = load_item_rows(db);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(rows->front().id, first_id);
  // FTS5 keeps one docsize row per indexed document, so 1 means the second opening added no entry.
  EXPECT_EQ(count(db, "SELECT count(*) FROM items_fts_docsize"), 1);
}

TEST_F(OpenDb, OlderLayoutWithoutDeletedAtIsMigratedWithNothingLost) {
  {
    // Opened without open_db, so the file holds just this old table. It lacks fts_rowid as well as
    // deleted_at, and CREATE TABLE IF NOT EXISTS leaves it as it is; both columns have to come
    // from ALTER TABLE.
    auto raw = core::Db::open(path);
    ASSERT_TRUE(raw.has_value());
    ASSERT_TRUE(raw->exec("CREATE TABLE items (id TEXT PRIMARY KEY, kind TEXT NOT NULL, title TEXT NOT NULL DEFAULT '',"
                          " body TEXT NOT NULL DEFAULT '', data TEXT NOT NULL DEFAULT '{}', sealed BLOB,"
                          " tags TEXT NOT NULL DEFAULT '[]', pinned INTEGER NOT NULL DEFAULT 0,"
                          " archived INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL);"
                          "INSERT INTO items (id, kind, title, body, tags, created_at, updated_at)"
                          " VALUES ('old1', 'note', 'Old note', 'kept body', '[\"x\"]', 5, 6);"));
  }
  core::Db db = open();
  auto row = get_item_row(db, "old1");
  ASSERT_TRUE(row && row->has_value());
  // The added column's default of 0 marks the old row as not binned, which also lets the index
  // view include it.
  EXPECT_EQ((*row)->deleted_at, 0);
  EXPECT_EQ((*row)->body, "kept body");
  EXPECT_EQ((*row)->updated_at, 6);
  // The one-time index build picked the old row up.
  EXPECT_EQ(count(db, "SELECT count(*) FROM items_fts WHERE items_fts MATCH 'kept'"), 1);
  EXPECT_EQ(count(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'items_deleted_at'"), 1);
}

TEST_F(OpenDb, TheBinsRowsAreFoundThroughTheirIndexNotAScan) {
  core::Db db = open();
  for (const char* sql : {"DELETE FROM items WHERE deleted_at > 0 AND deleted_at < 5", "SELECT id FROM items WHERE deleted_at > 0"}) {
    auto plan = db.prepare(std::string("EXPLAIN QUERY PLAN ") + sql);
    ASSERT_TRUE(plan.has_value());
    std::string steps;
    // Column 3 of EXPLAIN QUERY PLAN is the readable detail. The text searched for below fits both
    // "USING INDEX" and "USING COVERING INDEX".
    for (auto has = plan->step(); has && *has; has = plan->step()) steps += plan->text(3).value_or("") + "; ";
    EXPECT_NE(steps.find("INDEX items_deleted_at"), std::string::npos) << sql << ": " << steps;
  }
}

// The view and index definitions still match on the second opening, so it is the missing flag
// alone that causes the rebuild. Of five rows, the secret, the binned and the sealed one are left
// out by the view's WHERE, which leaves 2.
TEST_F(OpenDb, MissingIndexFlagRebuildsTheIndexFromEveryIndexableRow) {
  {
    core::Db db = open();
    ItemRow secret{.id = "s1", .kind = "secret", .title = "t", .created_at = 1, .updated_at = 1};
    ItemRow binned{.id = "b1", .kind = "note", .title = "binned", .created_at = 1, .updated_at = 1, .deleted_at = 9};
    ItemRow sealed{.id = "z1", .kind = "note", .sealed = std::vector<std::uint8_t>{1, 2, 3}, .created_at = 1, .updated_at = 1};
    ItemRow plain{.id = "p1", .kind = "note", .title = "plain", .created_at = 1, .updated_at = 1};
    for (const auto* r : {&secret, &binned, &sealed, &plain}) ASSERT_TRUE(insert_item_row(db, *r));
    // The index has external content, so this insert adds search terms for a document that has no
    // row in items.
    ASSERT_TRUE(db.exec("DELETE FROM meta WHERE key = 'fts_built_v1'; INSERT INTO items_fts (id, title) VALUES ('ghost', 'x');"));
  }
  core::Db db = open();
  // Read from the index itself: a plain read of items_fts reads the rows it points at.
  const std::string entry = "SELECT count(*) FROM items_fts_docsize d JOIN items i ON i.fts_rowid = d.id WHERE ";
  EXPECT_EQ(count(db, "SELECT count(*) FROM items_fts WHERE items_fts MATCH 'x'"), 0) << "the planted entry";
  EXPECT_EQ(count(db, "SELECT count(*) FROM items_fts_docsize"), 2) << "the welcome note and p1";
  EXPECT_EQ(count(db, entry + "i.id IN ('s1','b1','z1')"), 0);
  EXPECT_EQ(count(db, entry + "i.id = 'p1'"), 1);
}

// Seeding looks at the flag and not at existing titles, so a lost flag gives another note with a
// new id.
TEST_F(OpenDb, MissingSeededFlagAddsASecondWelcomeNote) {
  {
    core::Db db = open();
    ASSERT_TRUE(core::meta_delete(db, "seeded"));
  }
  core::Db db = open();
  EXPECT_EQ(count(db, "SELECT count(DISTINCT id) FROM items WHERE title = 'Welcome to Vesk'"), 2);
}

TEST_F(OpenDb, MetaValuesMustBeBlobs) {
  core::Db db = open();
  // A BLOB column does not convert what it is given, so this value stays text and meta_get fails
  // on its type.
  ASSERT_TRUE(db.exec("INSERT INTO meta (key, value) VALUES ('t', 'text')"));
  auto read = core::meta_get(db, "t");
  ASSERT_FALSE(read.has_value());
  EXPECT_TRUE(read.error().text().starts_with("Database error: "));
  // Setting replaces the row under that key, whatever type it held, so one row remains after both
  // calls.
  ASSERT_TRUE(core::meta_set(db, "t", std::string("second")));
  ASSERT_TRUE(core::meta_set(db, "t", std::string("third")));
  auto again = core::meta_get(db, "t");
  ASSERT_TRUE(again && again->has_value());
  EXPECT_EQ(std::string((*again)->begin(), (*again)->end()), "third");
  EXPECT_EQ(count(db, "SELECT count(*) FROM meta WHERE key = 't'"), 1);
  // A key that does not exist is a successful read with no value, not an error.
  EXPECT_FALSE(core::meta_get(db, "absent")->has_value());
}

// A reader sees what the writer has committed, in the write-ahead log too, and cannot write;
// a database that lives only in memory has none.
TEST_F(OpenDb, AReaderSeesWhatIsCommittedAndWritesNothing) {
  core::Db db = open();
  // No transaction is open, so this insert commits by itself and the reader opened next can see
  // it.
  ASSERT_TRUE(db.exec("INSERT INTO meta (key, value) VALUES ('r', x'01')"));
  auto reader = core::Db::open_reader(db);
  ASSERT_TRUE(reader.has_value()) << reader.error().text();
  EXPECT_EQ(count(*reader, "SELECT count(*) FROM meta WHERE key = 'r'"), 1);
  EXPECT_FALSE(reader->exec("INSERT INTO meta (key, value) VALUES ('w', x'01')"));
  EXPECT_EQ(count(db, "SELECT count(*) FROM meta WHERE key = 'w'"), 0);

  // While another connection holds the write lock, a transaction begun at once fails, and waits
  // for nothing.
  core::Db writer = std::move(*core::Db::open(path));
  // BEGIN IMMEDIATE takes the write lock without writing anything, and SQLite allows one writer at
  // a time across connections.
  ASSERT_TRUE(writer.exec("BEGIN IMMEDIATE"));
  EXPECT_FALSE(core::Transaction::begin_at_once(db).has_value());
  ASSERT_TRUE(writer.exec("ROLLBACK"));
  auto begun = core::Transaction::begin_at_once(db);
  ASSERT_TRUE(begun.has_value());
  ASSERT_TRUE(begun->commit());

  auto memory = core::Db::open(":memory:");
  ASSERT_TRUE(memory.has_value());
  EXPECT_FALSE(core::Db::open_reader(*memory).has_value());
}

}  // namespace
}  // namespace vesk::store
