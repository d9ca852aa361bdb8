#include "store/item_index_keys.hpp"

#include <gtest/gtest.h>

#include "core/db.hpp"
#include "store/item_row.hpp"
#include "store/schema.hpp"
#include "store/search_items.hpp"
#include "testing/test_app.hpp"
#include "util/random.hpp"

namespace vesk::store {
namespace {

using testing::TempDir;

std::vector<std::string> column_rows(Db& db, const std::string& sql) {
  auto stmt = db.prepare(sql);
  EXPECT_TRUE(stmt.has_value());
  std::vector<std::string> out;
  while (*stmt->step()) out.push_back(*stmt->text(0));
  return out;
}

std::int64_t count(Db& db, const std::string& sql) {
  auto stmt = db.prepare(sql);
  EXPECT_TRUE(stmt.has_value());
  EXPECT_TRUE(*stmt->step());
  return *stmt->integer(0);
}

// Every entry with its rowid, and the hits with their ranks for a few queries.
std::vector<std::string> index_picture(Db& db) {
  auto out = column_rows(db,
                         "SELECT rowid || '|' || id || '|' || kind || '|' || title || '|' || body || '|' || tags "
                         "FROM items_fts ORDER BY rowid");
  for (const char* match : {"\"alpha\"*", "\"beta\"*", "\"gamma\"* \"alpha\"*", "\"vesk\"*"}) {
    auto hits = item_index_hits(db, match, 50);
    EXPECT_TRUE(hits.has_value());
    for (const auto& h : *hits) out.push_back(std::string(match) + " " + h.id + " " + h.snippet + " " + std::to_string(h.rank));
  }
  return out;
}

// Entries whose rowid is not the key their item's row keeps.
std::int64_t out_of_step(Db& db) {
  return count(db, "SELECT count(*) FROM items_fts f LEFT JOIN items i ON i.id = f.id "
                   "WHERE i.fts_rowid IS NOT f.rowid");
}

ItemRow note(const std::string& title, const std::string& body, std::int64_t at) {
  ItemRow row;
  row.id = util::new_id();
  row.kind = "note";
  row.title = title;
  row.body = body;
  row.tags = "[\"alpha\"]";
  row.created_at = row.updated_at = at;
  return row;
}

std::vector<std::string> hit_ids(Db& db, const std::string& match) {
  std::vector<std::string> ids;
  const auto hits = item_index_hits(db, match, 50);
  EXPECT_TRUE(hits.has_value());
  for (const auto& h : *hits) ids.push_back(h.id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

class ItemIndexKeys : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = (dir / "vesk.db").string();
  std::vector<ItemRow> rows;

  Db open() {
    auto db = open_db(path, 1000);
    EXPECT_TRUE(db.has_value()) << (db ? "" : db.error().text());
    return std::move(*db);
  }
  // Notes, a secret, a binned note; then deletes in the middle so the table has gaps.
  void fill(Db& db) {
    const char* words[] = {"alpha beta", "beta gamma", "gamma alpha alpha", "delta", "alpha"};
    for (int i = 0; i < 20; ++i) {
      rows.push_back(note("Note " + std::to_string(i), std::string(words[i % 5]) + " body " + std::to_string(i), i));
      ASSERT_TRUE(insert_item_row(db, rows.back()));
    }
    ItemRow secret = note("", "", 30);
    secret.kind = "secret";
    ASSERT_TRUE(insert_item_row(db, secret));
    rows[3].deleted_at = 5;
    ASSERT_TRUE(update_item_row(db, rows[3]));
    for (int i : {1, 7, 8}) {
      ASSERT_TRUE(db.exec("DELETE FROM items WHERE id = '" + rows[i].id + "'"));
      ASSERT_TRUE(unindex_item(db, rows[i].id));
    }
  }
};

TEST_F(ItemIndexKeys, VacuumLeavesTheIndexAndItsKeysAsTheyWere) {
  Db db = open();
  fill(db);
  const auto before = index_picture(db);
  ASSERT_TRUE(db.exec("VACUUM"));
  EXPECT_EQ(index_picture(db), before);
  EXPECT_EQ(out_of_step(db), 0);

  // The upkeep after the VACUUM still replaces exactly the one entry.
  rows[0].body = "omega";
  ASSERT_TRUE(update_item_row(db, rows[0]));
  EXPECT_EQ(hit_ids(db, "\"omega\""), std::vector<std::string>{rows[0].id});
  EXPECT_EQ(count(db, "SELECT count(*) FROM items_fts WHERE id = '" + rows[0].id + "'"), 1);
  EXPECT_EQ(count(db, "SELECT count(*) FROM items_fts"), 17);  // 16 notes and the welcome note
  EXPECT_EQ(out_of_step(db), 0);
}

TEST_F(ItemIndexKeys, AnOlderFileGetsItsKeysWithoutTouchingTheIndex) {
  {
    Db db = open();
    fill(db);
    // As an older version wrote it: entries re-made at fresh rowids, and no key column.
    for (int i : {0, 5, 2}) {
      ASSERT_TRUE(db.exec("DELETE FROM items_fts WHERE id = '" + rows[i].id + "'"));
      ASSERT_TRUE(db.exec("INSERT INTO items_fts (id, kind, title, body, tags) SELECT id, kind, title, body, 'alpha' "
                          "FROM items WHERE id = '" + rows[i].id + "'"));
    }
    ASSERT_TRUE(db.exec("DROP INDEX items_fts_rowid; ALTER TABLE items DROP COLUMN fts_rowid"));
  }
  std::vector<std::string> before;
  {
    auto raw = Db::open(path);
    ASSERT_TRUE(raw.has_value());
    before = index_picture(*raw);
  }
  Db db = open();
  EXPECT_EQ(index_picture(db), before);
  EXPECT_EQ(out_of_step(db), 0);
  // Rows without an entry (the secret, the binned note) got keys of their own.
  EXPECT_EQ(count(db, "SELECT count(*) FROM items WHERE fts_rowid IS NULL"), 0);
  EXPECT_EQ(count(db, "SELECT count(DISTINCT fts_rowid) FROM items"), count(db, "SELECT count(*) FROM items"));

  rows[3].deleted_at = 0;  // back from the bin
  ASSERT_TRUE(update_item_row(db, rows[3]));
  ItemRow fresh = note("Fresh", "alpha zeta", 99);
  ASSERT_TRUE(insert_item_row(db, fresh));
  EXPECT_EQ(hit_ids(db, "\"zeta\""), std::vector<std::string>{fresh.id});
  EXPECT_EQ(count(db, "SELECT count(*) FROM items_fts"), 19);
  EXPECT_EQ(out_of_step(db), 0);
}

TEST_F(ItemIndexKeys, AnEntryAtAnotherItemsKeyIsLeftAndTheRightOneRemoved) {
  Db db = open();
  fill(db);
  // Plant the two entries of rows 0 and 2 at each other's keys, as a renumbering would leave them.
  const auto key0 = **item_fts_rowid(db, rows[0].id);
  const auto key2 = **item_fts_rowid(db, rows[2].id);
  ASSERT_TRUE(db.exec("DELETE FROM items_fts WHERE rowid IN (" + std::to_string(key0) + ", " + std::to_string(key2) + ")"));
  ASSERT_TRUE(db.exec("INSERT INTO items_fts (rowid, id, kind, title, body, tags) VALUES (" + std::to_string(key2) +
                      ", '" + rows[0].id + "', 'note', 'Note 0', 'alpha beta body 0', 'alpha'), (" +
                      std::to_string(key0) + ", '" + rows[2].id + "', 'note', 'Note 2', 'gamma alpha alpha body 2', 'alpha')"));
  ASSERT_EQ(out_of_step(db), 2);

  rows[0].body = "omega";
  ASSERT_TRUE(update_item_row(db, rows[0]));
  EXPECT_EQ(hit_ids(db, "\"omega\""), std::vector<std::string>{rows[0].id});
  EXPECT_EQ(hit_ids(db, "\"beta\" \"body\" \"0\""), std::vector<std::string>{});
  EXPECT_EQ(hit_ids(db, "\"gamma\" \"2\""), std::vector<std::string>{rows[2].id});
  EXPECT_EQ(out_of_step(db), 0);

  // The other item's later upkeep finds its own entry, not a stale one.
  rows[2].body = "sigma";
  ASSERT_TRUE(update_item_row(db, rows[2]));
  EXPECT_EQ(hit_ids(db, "\"sigma\""), std::vector<std::string>{rows[2].id});
  EXPECT_EQ(hit_ids(db, "\"gamma\" \"2\""), std::vector<std::string>{});
  EXPECT_EQ(count(db, "SELECT count(*) FROM items_fts WHERE id IN ('" + rows[0].id + "', '" + rows[2].id + "')"), 2);
}

TEST_F(ItemIndexKeys, AnEntryWhoseRowIsGoneIsFoundByItsId) {
  Db db = open();
  fill(db);
  ASSERT_TRUE(db.exec("DELETE FROM items WHERE id = '" + rows[4].id + "'"));
  ASSERT_TRUE(unindex_item(db, rows[4].id));
  EXPECT_EQ(count(db, "SELECT count(*) FROM items_fts WHERE id = '" + rows[4].id + "'"), 0);
  EXPECT_EQ(out_of_step(db), 0);
}

}  // namespace
}  // namespace vesk::store
