/*
 * Checks that the item text index stays equal to one built afresh from the item rows, whatever is
 * done to the rows. The tests work on a real database file: they write rows through the store's
 * functions, then read the index's own words and compare them with a rebuild that is rolled back.
 * Other tests spoil the index or its view with direct SQL, vacuum the file, or open one with an
 * older layout, and expect the upkeep or the next open to put things right. The fixture's `rows`
 * mirrors what was written, so a test changes a row there first and then stores it.
 */
#include "store/item_index_keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/db.hpp"
#include "core/meta.hpp"
#include "store/item_row.hpp"
#include "store/item_view.hpp"
#include "store/schema.hpp"
#include "store/search_items.hpp"
#include "testing/test_app.hpp"
#include "util/random.hpp"

namespace vesk::store {
namespace {

using testing::TempDir;

// Gives the first column of each row as text; callers join several columns into one string with
// `||` so that one comparison covers them.
std::vector<std::string> column_rows(core::Db& db, const std::string& sql) {
  auto stmt = db.prepare(sql);
  EXPECT_TRUE(stmt.has_value()) << sql;
  std::vector<std::string> out;
  if (!stmt) return out;
  while (*stmt->step()) out.push_back(*stmt->text(0));
  return out;
}

std::int64_t count(core::Db& db, const std::string& sql) {
  auto stmt = db.prepare(sql);
  EXPECT_TRUE(stmt.has_value()) << sql;
  EXPECT_TRUE(*stmt->step());
  return *stmt->integer(0);
}

// Every word the index holds, with the entry, column and place it was found at: read from the
// index itself, never from the rows it points at.
std::vector<std::string> index_words(core::Db& db) {
  // An `instance` table of fts5vocab has one row for each occurrence of a word. It lives in the
  // temp schema, so the database file is not changed, and it vanishes with the connection, hence
  // the create on each call.
  EXPECT_TRUE(db.exec("CREATE VIRTUAL TABLE IF NOT EXISTS temp.words USING fts5vocab(main, items_fts, instance)"));
  auto out = column_rows(db, "SELECT term || '|' || doc || '|' || col || '|' || offset FROM temp.words");
  // Sorted so that two readings compare by content and not by the order the index gives them in.
  std::sort(out.begin(), out.end());
  return out;
}

// The index as it stands against the index built afresh from the rows, inside a transaction
// that is rolled back, so the check changes nothing.
void expect_index_matches_rows(core::Db& db) {
  const auto words = index_words(db);
  // Entries are counted apart from words because an entry with no words at all, such as that of an
  // empty note, would not show in the word list.
  const auto entries = count(db, "SELECT count(*) FROM items_fts_docsize");
  ASSERT_TRUE(db.exec("SAVEPOINT check_index"));
  ASSERT_TRUE(rebuild_item_index(db));
  EXPECT_EQ(index_words(db), words);
  EXPECT_EQ(count(db, "SELECT count(*) FROM items_fts_docsize"), entries);
  // Rolling back to a savepoint undoes the work but leaves the savepoint open; the release is what
  // ends it, and without it later writes would stay inside an open transaction.
  ASSERT_TRUE(db.exec("ROLLBACK TO check_index; RELEASE check_index"));
}

// Makes a row in memory only; the caller stores it. The default tag puts `alpha` in every such
// row's tags, so a search for that word can't tell rows apart by their bodies.
ItemRow note(const std::string& title, const std::string& body, std::int64_t at,
             const std::string& tags = "[\"alpha\"]") {
  ItemRow row;
  row.id = util::new_id();
  row.kind = "note";
  row.title = title;
  row.body = body;
  row.tags = tags;
  row.created_at = row.updated_at = at;
  return row;
}

// `match` is an FTS5 query, so words come in double quotes and two quoted words side by side must
// both be found. The limit of 50 is above the 20 notes `fill` writes, and the ids are sorted
// because rank is not what is tested.
std::vector<std::string> hit_ids(core::Db& db, const std::string& match) {
  std::vector<std::string> ids;
  const auto hits = item_index_hits(db, match, 50);
  EXPECT_TRUE(hits.has_value());
  if (hits)
    for (const auto& h : *hits) ids.push_back(h.id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Puts expected ids in the order `hit_ids` gives; they are generated, so their order can't be
// known when the test is written.
std::vector<std::string> ids(std::vector<std::string> list) {
  std::sort(list.begin(), list.end());
  return list;
}

class ItemIndex : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = (dir / "vesk.db").string();
  // Indexed by the number in each note's title. Purged rows stay in here, so the positions of the
  // others don't move.
  std::vector<ItemRow> rows;

  // May be called again on the same path: several tests reopen the file to see what opening does
  // to it.
  core::Db open() {
    auto db = open_db(path, 1000);
    EXPECT_TRUE(db.has_value()) << (db ? "" : db.error().text());
    return std::move(*db);
  }
  // Notes and a secret, one note binned, and items purged from the bin in the middle.
  void fill(core::Db& db) {
    const char* words[] = {"alpha beta", "beta gamma", "gamma alpha alpha", "delta", "alpha"};
    for (int i = 0; i < 20; ++i) {
      // The number stands in both title and body, so a search for `4` finds note 4 alone. The five
      // texts repeat, so `delta` goes to notes 3, 8, 13 and 18.
      rows.push_back(note("Note " + std::to_string(i), std::string(words[i % 5]) + " body " + std::to_string(i), i));
      ASSERT_TRUE(insert_item_row(db, rows.back()));
    }
    // Not kept in `rows`. It has a row but must have no entry, so `hidden` is a word that finds
    // nothing as long as secrets stay out of the index.
    ItemRow secret = note("", "hidden words", 30);
    secret.kind = "secret";
    ASSERT_TRUE(insert_item_row(db, secret));
    rows[3].deleted_at = 5;
    ASSERT_TRUE(update_item_row(db, rows[3]));
    // The entry goes before the row, since its words are read back from the row in order to be
    // removed.
    for (int i : {1, 7, 8}) {
      ASSERT_TRUE(unindex_item(db, rows[i].id));
      ASSERT_TRUE(db.exec("DELETE FROM items WHERE id = '" + rows[i].id + "'"));
    }
  }
};

TEST_F(ItemIndex, EveryKindOfWriteLeavesTheIndexAsARebuildWouldMakeIt) {
  core::Db db = open();
  fill(db);
  expect_index_matches_rows(db);
  EXPECT_EQ(hit_ids(db, "\"hidden\""), std::vector<std::string>{});
  // Of the four notes with `delta`, 3 is in the bin and 8 was purged, which leaves 13 and 18.
  EXPECT_EQ(hit_ids(db, "\"delta\""), ids({rows[13].id, rows[18].id}));  // rows[3] is binned

  // The steps build on each other: `omega` lists the notes that hold the word after this step and
  // those before it, so they can't be reordered or run alone.
  struct Step {
    const char* name;
    std::function<void()> run;
    std::vector<std::string> omega;  // who "omega" finds afterwards
  } steps[] = {
      {"a body rewritten", [&] { rows[0].body = "omega"; ASSERT_TRUE(update_item_row(db, rows[0])); }, {rows[0].id}},
      {"the title and the tags", [&] {
         // The capital letter doesn't matter, as the index folds case. The word is put in the
         // title and the tags, so both columns must be removed and added again by the later steps.
         rows[2].title = "Omega too";
         rows[2].tags = "[\"two words\",\"omega\"]";
         ASSERT_TRUE(update_item_row(db, rows[2]));
       }, {rows[0].id, rows[2].id}},
      {"into the bin", [&] { ASSERT_TRUE(*set_item_deleted_at(db, rows[0].id, 77)); }, {rows[2].id}},
      {"back from the bin", [&] { ASSERT_TRUE(*set_item_deleted_at(db, rows[0].id, 0)); }, {rows[0].id, rows[2].id}},
      {"sealed at rest", [&] {
         // The bytes mean nothing here; having a sealed value is what takes the row out of the
         // index.
         rows[2].sealed = std::vector<std::uint8_t>{1, 2, 3};
         ASSERT_TRUE(update_item_row(db, rows[2]));
       }, {rows[0].id}},
      {"opened again", [&] {
         // Title and tags were never cleared in `rows`, so storing the row without the sealed
         // value brings its words back.
         rows[2].sealed.reset();
         ASSERT_TRUE(update_item_row(db, rows[2]));
       }, {rows[0].id, rows[2].id}},
      {"turned into a secret", [&] {
         // The row held in memory was never told of the binning above; that does no harm because
         // the step before had already restored it in the database.
         rows[0].kind = "secret";
         ASSERT_TRUE(update_item_row(db, rows[0]));
       }, {rows[2].id}},
      {"purged", [&] {
         ASSERT_TRUE(unindex_item(db, rows[2].id));
         ASSERT_TRUE(db.exec("DELETE FROM items WHERE id = '" + rows[2].id + "'"));
       }, {}},
  };
  // A failed ASSERT inside a step returns from that lambda alone, so the checks below still run
  // and the trace names the step.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.run();
    expect_index_matches_rows(db);
    EXPECT_EQ(hit_ids(db, "\"omega\""), ids(step.omega));
    // One entry for each row the view shows, asked directly and not by way of a rebuild.
    EXPECT_EQ(count(db, "SELECT count(*) FROM items_fts_docsize"), count(db, "SELECT count(*) FROM items_fts_source"));
  }
}

TEST_F(ItemIndex, TheIndexHoldsNoCopyOfTheTextAndShowsTagsAsWords) {
  core::Db db = open();
  ItemRow tagged = note("Plain title", "plain body", 5, "[\"zebra crossing\",\"yak\"]");
  ASSERT_TRUE(insert_item_row(db, tagged));
  // FTS5 keeps the text of a table that stores its own content in a shadow table with this suffix;
  // no such table means no second copy.
  EXPECT_EQ(count(db, "SELECT count(*) FROM sqlite_master WHERE name = 'items_fts_content'"), 0);
  auto hits = item_index_hits(db, "\"yak\"", 5);
  ASSERT_TRUE(hits && hits->size() == 1u);
  // The snippet comes from the view's tags, where the JSON list has become plain words joined by
  // spaces.
  EXPECT_EQ((*hits)[0].snippet, "zebra crossing <mark>yak</mark>");
  // Tags that are not a list of texts give no words, as no tags do.
  for (const char* bad : {"not json", "[\"ok\", 3]", "{\"a\": \"b\"}"}) {
    SCOPED_TRACE(bad);
    tagged.tags = bad;
    ASSERT_TRUE(update_item_row(db, tagged));
    // The row is still in the view, with its tags empty: one wrong element spoils the whole list,
    // so `ok` is not indexed although it is a text.
    EXPECT_EQ(count(db, "SELECT count(*) FROM items_fts_source WHERE id = '" + tagged.id + "' AND tags = ''"), 1);
    // Looking for the first tags as well shows that their words left the index when the row was
    // rewritten.
    EXPECT_EQ(hit_ids(db, "\"ok\" OR \"yak\" OR \"zebra\""), std::vector<std::string>{});
    expect_index_matches_rows(db);
  }
}

TEST_F(ItemIndex, VacuumLeavesTheIndexAndItsKeysAsTheyWere) {
  core::Db db = open();
  // The purged notes leave gaps in the table's own rowids, which gives VACUUM something to
  // renumber.
  fill(db);
  const auto before = index_words(db);
  const auto keys = column_rows(db, "SELECT id || '=' || fts_rowid FROM items ORDER BY id");
  ASSERT_TRUE(db.exec("VACUUM"));
  EXPECT_EQ(index_words(db), before);
  EXPECT_EQ(column_rows(db, "SELECT id || '=' || fts_rowid FROM items ORDER BY id"), keys);
  // A write after the VACUUM must still find the old entry by its key, or the former words would
  // stay beside `omega`.
  rows[0].body = "omega";
  ASSERT_TRUE(update_item_row(db, rows[0]));
  EXPECT_EQ(hit_ids(db, "\"omega\""), std::vector<std::string>{rows[0].id});
  expect_index_matches_rows(db);
}

// Entries whose words can't be read back any more: a row deleted before its entry, a row changed
// behind the upkeep's back, an entry planted without a row. Each ends in an index built afresh.
TEST_F(ItemIndex, AnEntryThatNoLongerMatchesItsRowIsMadeAgain) {
  core::Db db = open();
  fill(db);
  // `spoil` changes the database with plain SQL, leaving the index unaware; `upkeep` is the
  // ordinary call that has to notice. A deleted row leaves no key to look its entry up by, a
  // binned one has a key but is no longer in the view, and the planted entry has no row at all.
  struct Case {
    const char* name;
    std::function<void()> spoil;
    std::function<void()> upkeep;
    const char* gone;  // a word no hit may still be found by
  } cases[] = {
      {"row deleted first", [&] { ASSERT_TRUE(db.exec("DELETE FROM items WHERE id = '" + rows[4].id + "'")); },
       [&] { ASSERT_TRUE(unindex_item(db, rows[4].id)); }, "\"4\""},
      {"row changed first", [&] { ASSERT_TRUE(db.exec("UPDATE items SET body = 'sigma' WHERE id = '" + rows[5].id + "'")); },
       [&] { ASSERT_TRUE(index_item(db, rows[5].id)); }, "\"beta\" \"5\""},
      {"row binned first", [&] { ASSERT_TRUE(db.exec("UPDATE items SET deleted_at = 3 WHERE id = '" + rows[6].id + "'")); },
       [&] { ASSERT_TRUE(unindex_item(db, rows[6].id)); }, "\"6\""},
      {"entry without a row", [&] { ASSERT_TRUE(db.exec("INSERT INTO items_fts (rowid, id, title) VALUES (9999, 'ghost', 'boo')")); },
       [&] { ASSERT_TRUE(purge_orphan_fts_rows(db)); }, "\"boo\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    c.upkeep();
    // Note 5 still has `5` in its title after its body becomes `sigma`, so its search asks for
    // `beta` as well, a word that stood in the old body alone.
    EXPECT_EQ(hit_ids(db, c.gone), std::vector<std::string>{});
    expect_index_matches_rows(db);
  }
  EXPECT_EQ(hit_ids(db, "\"sigma\""), std::vector<std::string>{rows[5].id});
}

// As versions before this one wrote the file: an index with its own copy of every text, and
// (older still) rows without keys.
void write_older_file(const std::string& path, bool with_keys) {
  // Opened without `open_db`, so nothing brings the schema up to date before the older layout is
  // written.
  auto raw = core::Db::open(path);
  ASSERT_TRUE(raw.has_value());
  // Five items, of which the binned one, the secret and the sealed one have no entry. `walrus`
  // stands in three of them, so a search that finds `n1` alone shows that the other two were kept
  // out. The index is declared without a content option, so it stores its own copy of the texts.
  ASSERT_TRUE(raw->exec(
      "CREATE TABLE items (id TEXT PRIMARY KEY, kind TEXT NOT NULL, title TEXT NOT NULL DEFAULT '',"
      " body TEXT NOT NULL DEFAULT '', data TEXT NOT NULL DEFAULT '{}', sealed BLOB, tags TEXT NOT NULL DEFAULT '[]',"
      " pinned INTEGER NOT NULL DEFAULT 0, archived INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL,"
      " updated_at INTEGER NOT NULL, deleted_at INTEGER NOT NULL DEFAULT 0);"
      "CREATE TABLE meta (key TEXT PRIMARY KEY, value BLOB NOT NULL);"
      "INSERT INTO meta VALUES ('fts_built_v1', CAST('1' AS BLOB)), ('seeded', CAST('1' AS BLOB));"
      "CREATE VIRTUAL TABLE items_fts USING fts5(id UNINDEXED, kind UNINDEXED, title, body, tags,"
      " tokenize = 'unicode61 remove_diacritics 2');"
      "INSERT INTO items (id, kind, title, body, tags, created_at, updated_at, deleted_at, sealed) VALUES"
      " ('n1', 'note', 'Kept note', 'walrus body', '[\"tusk\"]', 1, 1, 0, NULL),"
      " ('n2', 'note', 'Other', 'narwhal body', '[]', 2, 2, 0, NULL),"
      " ('b1', 'note', 'Binned', 'walrus binned', '[]', 3, 3, 9, NULL),"
      " ('s1', 'secret', 'Login', 'walrus secret', '[]', 4, 4, 0, NULL),"
      " ('z1', 'note', '', '', '[]', 5, 5, 0, x'0102');"
      "INSERT INTO items_fts (id, kind, title, body, tags) VALUES"
      " ('n1', 'note', 'Kept note', 'walrus body', 'tusk'), ('n2', 'note', 'Other', 'narwhal body', '');"));
  if (with_keys) {
    // Indexed items take the rowid of their entry, 1 and 2; the others get 100 plus their own
    // rowid, so 103, 104 and 105, clear of the first two. The unique index allows the nulls in
    // between.
    ASSERT_TRUE(raw->exec("ALTER TABLE items ADD COLUMN fts_rowid INTEGER;"
                          "CREATE UNIQUE INDEX items_fts_rowid ON items(fts_rowid);"
                          "UPDATE items SET fts_rowid = (SELECT rowid FROM items_fts f WHERE f.id = items.id);"
                          "UPDATE items SET fts_rowid = 100 + rowid WHERE fts_rowid IS NULL;"));
  }
}

TEST_F(ItemIndex, AnOlderFileLosesTheIndexCopyAndKeepsEveryHit) {
  for (const bool with_keys : {true, false}) {
    SCOPED_TRACE(with_keys ? "with keys" : "without keys");
    TempDir here;
    // `open` reads this member, so each round works on its own file. The database is declared
    // after the directory and so is closed before the directory goes.
    path = (here / "vesk.db").string();
    write_older_file(path, with_keys);
    core::Db db = open();
    EXPECT_EQ(count(db, "SELECT count(*) FROM sqlite_master WHERE name = 'items_fts_content'"), 0);
    EXPECT_EQ(count(db, "SELECT count(*) FROM items WHERE fts_rowid IS NULL"), 0);
    // Items that are not indexed have keys too. A welcome note added on opening would make this
    // six.
    EXPECT_EQ(count(db, "SELECT count(DISTINCT fts_rowid) FROM items"), 5);
    EXPECT_EQ(hit_ids(db, "\"walrus\""), std::vector<std::string>{"n1"});
    EXPECT_EQ(hit_ids(db, "\"tusk\""), std::vector<std::string>{"n1"});
    EXPECT_EQ(hit_ids(db, "\"narwhal\""), std::vector<std::string>{"n2"});
    EXPECT_EQ(count(db, "SELECT count(*) FROM items WHERE title = 'Welcome to Vesk'"), 0) << "seeded stays set";
    expect_index_matches_rows(db);
    // The new layout is opened as it is.
    const auto words = index_words(db);
    db.close();
    core::Db again = open();
    // The strings include each entry's rowid, so this would also show an index built again under
    // other keys.
    EXPECT_EQ(index_words(again), words);
  }
}

TEST_F(ItemIndex, AViewThatIsNotOursIsMadeAgainAndTheIndexWithIt) {
  {
    core::Db db = open();
    fill(db);
    // This view has no conditions, so it lets binned items and secrets through, and it puts an
    // extra word before each body.
    ASSERT_TRUE(db.exec("DROP VIEW items_fts_source;"
                        "CREATE VIEW items_fts_source AS SELECT fts_rowid, id, kind, title, 'planted ' || body AS body, tags FROM items"));
    // Fills the index from the planted view, so putting the view right would not be enough: the
    // wrong words are now in the index itself.
    ASSERT_TRUE(rebuild_item_index(db));
    // Makes sure the spoiling worked, as the secret can now be found; otherwise the checks after
    // reopening would prove nothing.
    ASSERT_EQ(hit_ids(db, "\"hidden\"").size(), 1u);
  }
  // The first connection ended with the block above, so this open meets the planted view in the
  // file and has to replace it and build the index again.
  core::Db db = open();
  EXPECT_EQ(hit_ids(db, "\"planted\""), std::vector<std::string>{});
  EXPECT_EQ(hit_ids(db, "\"hidden\""), std::vector<std::string>{});
  EXPECT_EQ(hit_ids(db, "\"delta\""), ids({rows[13].id, rows[18].id}));
  expect_index_matches_rows(db);
}

}  // namespace
}  // namespace vesk::store
