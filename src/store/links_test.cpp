/*
 * Drives the link commands through a test app and its database: single adds and removes, listing,
 * batch changes and the database info. Each link test starts with three notes, because a link
 * needs both its items to exist; "ab" and "abc" share a prefix to exercise the byte order. Tests
 * of refused changes list the links afterwards to show that the table did not move.
 */
#include "store/links.hpp"

#include <gtest/gtest.h>

#include "core/db.hpp"
#include "store/item_row.hpp"
#include "testing/test_app.hpp"

namespace vesk::store {
namespace {

class Links : public ::testing::Test {
 protected:
  testing::TestApp t;
  void SetUp() override {
    // The lock ends with SetUp, before a test sends its first command.
    auto db = t.db().lock();
    for (const char* id : {"ab", "abc", "zz"}) {
      ItemRow row{.id = id, .kind = "note", .created_at = 1, .updated_at = 1};
      ASSERT_TRUE(insert_item_row(*db, row));
    }
  }
};

TEST_F(Links, PairIsStoredOnceWithTheSmallerIdFirstAndKeepsItsFirstTime) {
  ASSERT_TRUE(t.call("link_add", {{"a", "zz"}, {"b", "ab"}}).ok);
  // Five seconds pass before the same pair is added the other way round, so a replaced time would
  // show; the list must still give now minus 5000 ms.
  t.fake.clock.advance(std::chrono::seconds(5));
  ASSERT_TRUE(t.call("link_add", {{"a", "ab"}, {"b", "zz"}}).ok);
  auto list = t.call("links_list");
  ASSERT_TRUE(list.ok);
  EXPECT_EQ(list.body, R"([{"a":"ab","b":"zz","createdAt":)" + std::to_string(t.fake.clock.now_ms() - 5000) + "}]");
}

TEST_F(Links, PrefixSortsFirstAndRemoveWorksInEitherOrder) {
  ASSERT_TRUE(t.call("link_add", {{"a", "abc"}, {"b", "ab"}}).ok);
  EXPECT_EQ(t.call("links_list").json()[0]["a"], "ab");
  EXPECT_EQ(t.call("link_remove", {{"a", "abc"}, {"b", "ab"}}).body, "null");
  EXPECT_EQ(t.call("links_list").body, "[]");
  // Removing what is not there, or a pair of one id, succeeds.
  EXPECT_TRUE(t.call("link_remove", {{"a", "ab"}, {"b", "ab"}}).ok);
}

TEST_F(Links, ErrorsLeaveTheTableUnchanged) {
  EXPECT_EQ(t.call("link_add", {{"a", "ab"}, {"b", "ab"}}).error(), "An item can't link to itself.");
  EXPECT_EQ(t.call("link_add", {{"a", "ab"}, {"b", "nope"}}).error(), "Database error: FOREIGN KEY constraint failed");
  EXPECT_EQ(t.call("links_list").body, "[]");
}

TEST_F(Links, DeletingAnItemForGoodRemovesItsLinks) {
  ASSERT_TRUE(t.call("link_add", {{"a", "ab"}, {"b", "zz"}}).ok);
  // The row is deleted directly in the table, so its links must go through the database itself and
  // not through a command.
  ASSERT_TRUE(t.db().lock()->exec("DELETE FROM items WHERE id = 'zz'"));
  EXPECT_EQ(t.call("links_list").body, "[]");
}

TEST_F(Links, OneSavesChangesGoInTogetherAndAnswerTheItemsLinks) {
  ASSERT_TRUE(t.call("link_add", {{"a", "ab"}, {"b", "zz"}}).ok);
  ASSERT_TRUE(t.call("link_add", {{"a", "abc"}, {"b", "zz"}}).ok);
  // "nope" is no item, yet removing it succeeds because no stored pair matches.
  auto changed = t.call("link_add", {{"a", "zz"}, {"add", nlohmann::json::array({"abc", "ab"})}, {"remove", nlohmann::json::array({"ab", "nope"})}});
  ASSERT_TRUE(changed.ok) << changed.body;
  // "ab" is added again (kept) and then removed; "abc" was there already; the answer is zz's links only.
  const auto links = changed.json();
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0]["a"], "abc");
  EXPECT_EQ(links[0]["b"], "zz");
  EXPECT_EQ(t.call("links_list").json().size(), 1u);
  // A change with removes alone is accepted too. The answer is empty because "ab" has no links
  // left, though abc–zz is still stored.
  EXPECT_EQ(t.call("link_add", {{"a", "ab"}, {"remove", nlohmann::json::array({"zz"})}}).body, "[]");
}

TEST_F(Links, AFailedChangeOfASaveLeavesEveryLinkAsItWas) {
  ASSERT_TRUE(t.call("link_add", {{"a", "ab"}, {"b", "zz"}}).ok);
  const auto before = t.call("links_list").body;
  struct Case {
    nlohmann::json args;
    std::string error;
  };
  // In the first case abc–zz is added before "nope" fails, so an unchanged list proves the
  // rollback. The last case sends 20,001 adds, one over the limit. An empty error means only the
  // failure is checked, not its text.
  for (const auto& c : std::vector<Case>{
           {{{"a", "abc"}, {"add", nlohmann::json::array({"zz", "nope"})}, {"remove", nlohmann::json::array({"ab"})}}, "Database error: FOREIGN KEY constraint failed"},
           {{{"a", "abc"}, {"add", nlohmann::json::array({"zz", "abc"})}}, "An item can't link to itself."},
           {{{"a", "abc"}, {"add", nlohmann::json::array({"zz", 7})}}, ""},
           {{{"a", "abc"}, {"add", std::vector<std::string>(20'001, "zz")}}, "One save can change at most 20,000 links."},
       }) {
    auto reply = t.call("link_add", c.args);
    // The arguments are cut to 80 characters, as the case with 20,001 ids would flood the output.
    EXPECT_FALSE(reply.ok) << c.args.dump().substr(0, 80);
    if (!c.error.empty()) EXPECT_EQ(reply.error(), c.error);
    EXPECT_EQ(t.call("links_list").body, before);
  }
}

TEST(DbInfo, ReportsPathAndSizeAndZeroForAMissingFile) {
  testing::TestApp t;
  auto info = t.call("db_info").json();
  EXPECT_EQ(info["path"], t.state().db_path);
  EXPECT_GT(info["size"].get<std::uint64_t>(), 0u);
  // Called directly, because the command reports on the app's own database, which exists.
  EXPECT_EQ(db_info_json("/nonexistent/vesk.db"), R"({"path":"/nonexistent/vesk.db","size":0})");
}

}  // namespace
}  // namespace vesk::store
