#include "store/item_list_json.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "store/item.hpp"
#include "store/item_payload.hpp"
#include "store/item_row.hpp"
#include "store/schema.hpp"
#include "testing/test_app.hpp"
#include "util/json.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::store {
namespace {

// The list as the items would be written one by one: every row made an item, in its order.
std::string reference(core::Db& db, bool in_bin, Key data_key, Key lockbox_key) {
  auto rows = load_item_rows(db);
  EXPECT_TRUE(rows.has_value());
  std::string out = "[";
  for (auto& row : *rows) {
    if ((row.deleted_at > 0) != in_bin) continue;
    if (out.size() > 1) out += ',';
    out += serialize_item(row_to_item(std::move(row), data_key, lockbox_key));
  }
  return out + "]";
}

// The list's pieces joined into one text.
std::optional<std::string> joined(core::Db& db, bool in_bin, Key data_key, Key lockbox_key) {
  auto list = list_items_json(db, in_bin, data_key, lockbox_key);
  if (!list) return std::nullopt;
  return std::move(*list).join();
}

// The list of the live items and of the bin, each against the items written one by one; how many
// each held.
std::pair<std::size_t, std::size_t> expect_both_lists_as_written(core::Db& db) {
  std::size_t counts[2] = {0, 0};
  for (const bool in_bin : {false, true}) {
    SCOPED_TRACE(in_bin);
    auto list = joined(db, in_bin, std::nullopt, std::nullopt);
    EXPECT_TRUE(list.has_value());
    if (!list) continue;
    EXPECT_TRUE(*list == reference(db, in_bin, std::nullopt, std::nullopt));
    counts[in_bin] = util::Json::parse(*list).size();
  }
  return {counts[0], counts[1]};
}

class ItemListJson : public ::testing::Test {
 protected:
  testing::TempDir dir;
  core::Db db = std::move(*open_db((dir / "vesk.db").string(), 1));
  int made = 0;
  ItemRow& add(std::string title, std::string body, std::int64_t updated_at) {
    rows.push_back(ItemRow{.id = "row" + std::to_string(made++), .kind = "note", .title = std::move(title),
                           .body = std::move(body), .created_at = 1, .updated_at = updated_at});
    return rows.back();
  }
  void store() {
    ASSERT_TRUE(db.exec("BEGIN"));
    for (const auto& row : rows) ASSERT_TRUE(insert_item_row(db, row));
    ASSERT_TRUE(db.exec("COMMIT"));
  }
  std::vector<ItemRow> rows;
};

TEST_F(ItemListJson, WritesEveryKindOfRowAsTheItemsWouldBeWritten) {
  std::string controls;
  for (int i = 0; i < 3000; ++i) controls += static_cast<char>(1 + i % 31);
  add("Plain", "words\nand a \"quote\" and \\ too", 50);
  add("Grüße", "東京 🙂", 70);
  add("bad \xff title", "cut \xe2\x82", 50);  // a tie with the first: the table's order holds
  add("Controls", controls, 10);
  add("Project", "", 90).data = R"({"path":"/home/dev/work","status":"active"})";
  add("Broken data", "", 90).data = "not json";
  add("Tagged", "x", 30).tags = R"(["one","two \\ three"])";
  add("Bad tags", "x", 30).tags = R"(["one",2])";
  auto& pinned = add("Pinned", "p", 20);
  pinned.pinned = pinned.archived = true;
  add("Binned", "gone", 80).deleted_at = 99;
  auto& secret = add("", "", 60);
  secret.kind = "secret";
  secret.sealed = std::vector<std::uint8_t>(48, 7);
  add("Long", std::string((1 << 20) + 100, 'L'), 40);  // read whole and written last
  store();
  EXPECT_EQ(expect_both_lists_as_written(db), std::make_pair(rows.size(), std::size_t{1}));
}

TEST_F(ItemListJson, OpensSealedPayloadsWithTheDataKey) {
  util::SecureBytes key(32);
  randombytes_buf(key.data(), key.size());
  add("Sealed", "its body", 20);
  add("Second", "another", 30).tags = R"(["t"])";
  for (auto& row : rows) ASSERT_TRUE(seal_item_payload(row, key.span()));
  add("Clear in a sealed store", "shows as unreadable", 10);
  store();
  auto list = joined(db, false, key.span(), std::nullopt);
  ASSERT_TRUE(list.has_value());
  EXPECT_TRUE(*list == reference(db, false, key.span(), std::nullopt));
  EXPECT_NE(list->find("its body"), std::string::npos);
  EXPECT_EQ(util::Json::parse(*list).size(), 4u);  // with the welcome note
}

TEST_F(ItemListJson, TextFarLongerOnceEscapedStillFitsTheListsOneBuffer) {
  // Control characters grow sixfold once escaped.
  std::string controls;
  for (int i = 0; i < 200000; ++i) controls += static_cast<char>(1 + i % 31);
  for (int i = 0; i < 50; ++i) add("Note", "ordinary text of a note", i);
  add("Controls", controls, 100);
  store();
  auto list = joined(db, false, std::nullopt, std::nullopt);
  ASSERT_TRUE(list.has_value());
  EXPECT_LT(list->capacity(), list->size() + 64);
  EXPECT_EQ(util::Json::parse(*list)[0]["body"], controls);
}

// A store of many MB is read by several connections at once, each a range of rows: the list is
// still the one the items make in order, ties kept in the table's order across the ranges, with
// long texts, binned rows and opened payloads from any range; a bad row in any range fails it.
TEST_F(ItemListJson, AStoreOfManyMegabytesListsAsOneReadWould) {
  util::SecureBytes key(32);
  randombytes_buf(key.data(), key.size());
  for (int i = 0; i < 3000; ++i) {
    auto& row = add("Note " + std::to_string(i), std::string(200 + i % 700, static_cast<char>('a' + i % 26)), i % 7);
    if (i % 11 == 0) row.deleted_at = 5;
    if (i % 500 == 250) row.body = std::string((2 << 20) + i, 'L');  // past 8 MiB in all
  }
  store();
  const auto [live, binned] = expect_both_lists_as_written(db);
  EXPECT_EQ(live + binned, rows.size() + 1);  // with the welcome note
  // Every row through the whole way, some of them sealed.
  ASSERT_TRUE(db.exec("BEGIN"));
  for (std::size_t i = 0; i < rows.size(); i += 97) {
    ItemRow sealed = rows[i];
    ASSERT_TRUE(seal_item_payload(sealed, key.span()));
    auto stmt = db.prepare("UPDATE items SET title = '', body = '', data = '{}', tags = '[]', sealed = ?1 WHERE id = ?2");
    ASSERT_TRUE(stmt);
    stmt->bind_blob(1, *sealed.sealed).bind(2, sealed.id);
    ASSERT_TRUE(stmt->run());
  }
  ASSERT_TRUE(db.exec("COMMIT"));
  auto opened = joined(db, false, key.span(), std::nullopt);
  ASSERT_TRUE(opened.has_value());
  EXPECT_TRUE(*opened == reference(db, false, key.span(), std::nullopt));
  EXPECT_NE(opened->find(rows[97].body), std::string::npos);

  // While another connection holds the write lock, its rows not yet committed stay out.
  core::Db other = std::move(*core::Db::open((dir / "vesk.db").string()));
  ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
  ASSERT_TRUE(insert_item_row(other, ItemRow{.id = "elsewhere", .kind = "note", .title = "Elsewhere", .created_at = 1, .updated_at = 3}));
  auto beside = joined(db, false, key.span(), std::nullopt);
  ASSERT_TRUE(other.exec("ROLLBACK"));
  ASSERT_TRUE(beside.has_value());
  EXPECT_TRUE(*beside == *opened);

  // Inside a transaction the rows not yet committed are listed too.
  ASSERT_TRUE(db.exec("BEGIN"));
  ASSERT_TRUE(insert_item_row(db, ItemRow{.id = "uncommitted", .kind = "note", .title = "Not yet", .created_at = 1, .updated_at = 3}));
  auto pending = joined(db, false, key.span(), std::nullopt);
  ASSERT_TRUE(pending.has_value());
  EXPECT_TRUE(*pending == reference(db, false, key.span(), std::nullopt));
  EXPECT_NE(pending->find("Not yet"), std::string::npos);
  ASSERT_TRUE(db.exec("ROLLBACK"));

  ASSERT_TRUE(db.exec("UPDATE items SET title = x'00' WHERE id = 'row2900'"));
  EXPECT_FALSE(list_items_json(db, false, std::nullopt, std::nullopt).has_value());
}

TEST_F(ItemListJson, AColumnOfTheWrongTypeFailsTheList) {
  add("Fine", "body", 1);
  store();
  ASSERT_TRUE(db.exec("UPDATE items SET title = x'00' WHERE id = 'row0'"));
  EXPECT_FALSE(list_items_json(db, false, std::nullopt, std::nullopt).has_value());
}

}  // namespace
}  // namespace vesk::store
