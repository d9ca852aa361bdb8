/*
 * Tests tag clean-up and id generation as plain functions, then the row functions against a real
 * database file. Each ItemRows test gets its own temporary directory and database, writes rows
 * through the insert and update functions and reads them back singly or as a list. Index entries
 * are counted apart from the rows, because writing a row must also keep its entry in step. Raw SQL
 * sets up the wrong column type and the orphan entry.
 */
#include "store/item_row.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/db.hpp"
#include "store/schema.hpp"
#include "store/tags.hpp"
#include "testing/test_app.hpp"
#include "util/random.hpp"

namespace vesk::store {
namespace {

// The cases fix the order of the steps: outer spaces go before the leading hashes, so "#  word"
// keeps its two inner spaces. Duplicates are judged after lower-casing, so in b, a, B the last is
// dropped as a second b.
TEST(Tags, Normalisation) {
  struct Case {
    const char* name;
    std::vector<std::string> in, out;
  } cases[] = {
      {"case, space and hash collapse", {" #Rust ", "rust"}, {"rust"}},
      {"only hashes or spaces are dropped", {"###", "   ", ""}, {}},
      {"space after the hash stays", {"#  word"}, {"  word"}},
      {"first occurrence keeps its place", {"b", "a", "B"}, {"b", "a"}},
      {"non-ASCII capitals lower-case", {"Ärger"}, {"ärger"}},
      {"many leading hashes", {"##x"}, {"x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(normalize_tags(c.in), c.out);
  }
}

// The id is a UUID without dashes: position 12 holds the version and position 16 the variant,
// whose top bits 10 allow only 8, 9, a or b. Two hundred rounds make a lucky pass by random digits
// practically impossible.
TEST(NewId, IsAVersionFourUuidInLowerHex) {
  for (int i = 0; i < 200; ++i) {
    const std::string id = util::new_id();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(id[12], '4');
    EXPECT_NE(std::string("89ab").find(id[16]), std::string::npos);
  }
  EXPECT_NE(util::new_id(), util::new_id());
}

class ItemRows : public ::testing::Test {
 protected:
  // Declared before the database, so it is destroyed after the connection has closed.
  testing::TempDir dir;
  core::Db db = std::move(*open_db((dir / "vesk.db").string(), 1));
  // Entries in the index itself (a plain read of items_fts reads the rows it points at).
  std::int64_t fts_rows(const std::string& id) {
    auto s = db.prepare("SELECT count(*) FROM items_fts_docsize d JOIN items i ON i.fts_rowid = d.id WHERE i.id = ?1");
    s->bind(1, id);
    EXPECT_TRUE(*s->step());
    return *s->integer(0);
  }
};

TEST_F(ItemRows, IndexFollowsTheBinAndBadTagsIndexEmpty) {
  ItemRow row{.id = "n1", .kind = "note", .title = "Title", .body = "body", .tags = "not json", .created_at = 1, .updated_at = 1};
  ASSERT_TRUE(insert_item_row(db, row));
  EXPECT_EQ(fts_rows("n1"), 1);
  // A nonzero deleted_at puts the row in the bin, which must take its index entry away; zero
  // brings it back.
  row.deleted_at = 50;
  ASSERT_TRUE(update_item_row(db, row));
  EXPECT_EQ(fts_rows("n1"), 0);
  row.deleted_at = 0;
  ASSERT_TRUE(update_item_row(db, row));
  EXPECT_EQ(fts_rows("n1"), 1);
  auto back = get_item_row(db, "n1");
  ASSERT_TRUE(back && back->has_value());
  EXPECT_EQ((*back)->tags, "not json");
  EXPECT_EQ((*back)->created_at, 1);
  // An unknown id is a success that holds no row, not an error.
  EXPECT_FALSE(get_item_row(db, "missing")->has_value());
}

TEST_F(ItemRows, BodiesReadBackByteForByte) {
  // The explicit length 9 keeps the part after the zero byte, which a plain C string would cut
  // off. The last body is over three million characters, with "end" to show up a truncated read.
  const std::string bodies[] = {"", std::string("zero\0byte", 9), "déjà vu ✓", std::string(3 << 20, 'x') + "end"};
  for (const auto& body : bodies) {
    SCOPED_TRACE(body.size());
    ItemRow row{.id = util::new_id(), .kind = "note", .title = "t", .body = body, .created_at = 1, .updated_at = 1};
    ASSERT_TRUE(insert_item_row(db, row));
    auto back = get_item_row(db, row.id);
    ASSERT_TRUE(back && back->has_value());
    EXPECT_TRUE((*back)->body == body);
    EXPECT_EQ((*back)->title, "t");
  }
}

TEST_F(ItemRows, ListComesNewestFirstWithEqualTimesInTheTablesOrder) {
  // Times in a scrambled order with ties, so the order is a permutation of several cycles.
  const std::int64_t times[] = {5, 9, 1, 9, 7, 3, 9, 1, 8, 2, 5, 6, 4, 0, 7};
  // Rows already in the new database are counted first, and the "r" prefix keeps them out of the
  // comparison.
  const auto before = load_item_rows(db);
  ASSERT_TRUE(before.has_value());
  for (std::size_t i = 0; i < std::size(times); ++i) {
    // The body can be worked out from the id, r2 holding forty times 'c', so a text that ended up
    // in another row is noticed.
    ItemRow row{.id = "r" + std::to_string(i), .kind = "note", .title = "T" + std::to_string(i),
                .body = std::string(40, static_cast<char>('a' + i)), .created_at = 1, .updated_at = 100 + times[i]};
    ASSERT_TRUE(insert_item_row(db, row));
  }
  auto rows = load_item_rows(db);
  ASSERT_TRUE(rows.has_value());
  std::vector<std::pair<std::int64_t, std::string>> got;
  for (const auto& r : *rows)
    if (r.id.starts_with("r")) got.emplace_back(r.updated_at, r.id);
  std::vector<std::pair<std::int64_t, std::string>> want;
  for (std::size_t i = 0; i < std::size(times); ++i) want.emplace_back(100 + times[i], "r" + std::to_string(i));
  // Built in insertion order, so a stable sort gives the expected ties: r1, r3 and r6 all have
  // time 109 and must stay in that order.
  std::stable_sort(want.begin(), want.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  EXPECT_EQ(got, want);
  // Each row's texts moved with it.
  for (const auto& r : *rows)
    if (r.id.starts_with("r")) EXPECT_EQ(r.body, std::string(40, static_cast<char>('a' + std::stoi(r.id.substr(1))))) << r.id;
  EXPECT_EQ(rows->size(), before->size() + std::size(times));
}

TEST_F(ItemRows, DuplicateIdFailsAndWrongColumnTypesFailTheRead) {
  ItemRow row{.id = "d1", .kind = "note", .created_at = 1, .updated_at = 1};
  ASSERT_TRUE(insert_item_row(db, row));
  auto again = insert_item_row(db, row);
  ASSERT_FALSE(again.has_value());
  EXPECT_TRUE(again.error().text().starts_with("Database error: "));
  // SQLite accepts the text here, so the wrong type comes to light only when the row is read.
  ASSERT_TRUE(db.exec("UPDATE items SET pinned = 'yes' WHERE id = 'd1'"));
  EXPECT_FALSE(get_item_row(db, "d1").has_value());
}

TEST_F(ItemRows, OrphanIndexRowsArePurged) {
  ASSERT_TRUE(db.exec("INSERT INTO items_fts (id, title) VALUES ('ghost', 'boo')"));
  ASSERT_TRUE(purge_orphan_fts_rows(db));
  // Asks the index itself by MATCH. fts_rows joins on items and would count zero for a ghost even
  // before the purge.
  auto s = db.prepare("SELECT count(*) FROM items_fts WHERE items_fts MATCH 'boo'");
  ASSERT_TRUE(*s->step());
  EXPECT_EQ(*s->integer(0), 0);
}

}  // namespace
}  // namespace vesk::store
