/*
 * Turns items into JSON text, parses it again and compares the result with an object built by hand
 * from the same Item. The comparison covers whole objects, so a renamed, missing or extra key
 * fails as surely as a wrong value. One test looks at content and escaping, the other at how
 * tightly the list's buffer fits.
 */
#include "store/item.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/json.hpp"

namespace vesk::store {
namespace {

using util::Json;

Json expected(const Item& item) {
  return Json{{"id", item.id},           {"kind", item.kind},         {"title", item.title},
              {"body", item.body},       {"data", item.data},         {"tags", item.tags},
              {"pinned", item.pinned},   {"archived", item.archived}, {"createdAt", item.created_at},
              {"updatedAt", item.updated_at}, {"deletedAt", item.deleted_at}, {"locked", item.locked}};
}

Item note(std::string id, std::string body) {
  Item item;
  item.id = std::move(id);
  item.kind = "note";
  item.title = "Title of " + item.id;
  item.body = std::move(body);
  return item;
}

TEST(ItemJson, AListReadsBackAsItsItems) {
  std::vector<Item> items = {note("a", "plain words\nand a \"quote\""), note("b", "Grüße 🙂"), note("c", "")};
  items[1].tags = {"one", "two \\ three"};
  items[1].pinned = true;
  items[2].kind = "project";
  items[2].data = Json{{"path", "/home/dev/work"}, {"status", "active"}};
  // Too large for 32 bits, so a narrowed timestamp would show.
  items[2].updated_at = 1700000000123;
  const Json list = Json::parse(serialize_items(items));
  ASSERT_EQ(list.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(list[i], expected(items[i])) << i;
  EXPECT_EQ(Json::parse(serialize_item(items[1])), expected(items[1]));
  EXPECT_EQ(serialize_items({}), "[]");
}

TEST(ItemJson, TextFarLongerOnceEscapedStillFitsTheListsOneBuffer) {
  // Control characters grow sixfold; sized from the lengths alone, the last note would not fit and
  // the reply's buffer would double.
  std::string controls;
  // Cycles through the codes 1 to 31, each of which JSON must escape.
  for (int i = 0; i < 200000; ++i) controls += static_cast<char>(1 + i % 31);
  std::vector<Item> items;
  for (int i = 0; i < 50; ++i) items.push_back(note("n" + std::to_string(i), "ordinary text of a note"));
  items.push_back(note("controls", controls));
  // The byte 0xff is not valid UTF-8 and comes back as the replacement character, EF BF BD. This
  // note follows fifty ordinary ones and the controls, hence index 51.
  items.push_back(note("after", "bad \xff byte"));
  const std::string text = serialize_items(items);
  EXPECT_LT(text.capacity(), text.size() + text.size() / 8);
  const Json list = Json::parse(text);
  ASSERT_EQ(list.size(), items.size());
  EXPECT_EQ(list[50]["body"], controls);
  EXPECT_EQ(list[51]["body"], "bad \xef\xbf\xbd byte");
}

}  // namespace
}  // namespace vesk::store
