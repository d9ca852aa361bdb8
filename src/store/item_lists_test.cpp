/*
 * Drives the recycle bin through the app's named commands, from creating and deleting items to
 * listing, restoring and purging them, and checks the replies and the events sent. Two helpers
 * look beneath the commands into the full-text tables, because a word can stop matching a search
 * while its bytes still sit in the index. Each test gets a fresh fixture whose store already holds
 * a welcome note, so live lists show one item more than the test created.
 */
#include <gtest/gtest.h>
#include <optional>
#include <sodium.h>

#include "core/db.hpp"
#include "testing/key_state.hpp"
#include "testing/test_app.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::store {
namespace {

using nlohmann::json;
using testing::TestApp;

class ItemBin : public ::testing::Test {
 protected:
  // Filled here rather than at construction, so the app in `t` is built before the isolation
  // starts.
  void SetUp() override { isolated_.emplace(home.path()); }

  // A failed create is recorded and yields an empty id, because gtest's ASSERT macros cannot be
  // used in a function that returns a value.
  std::string create(const json& input) {
    auto r = t->call("item_create", {{"input", input}});
    EXPECT_TRUE(r.ok) << r.body;
    return r.ok ? r.json()["id"].get<std::string>() : std::string();
  }
  // Keeps the order of the reply, so comparing the result with a vector checks the sorting as well
  // as the membership.
  std::vector<std::string> titles(const char* list) {
    std::vector<std::string> out;
    for (const auto& item : t->call(list).json()) out.push_back(item["title"]);
    return out;
  }
  // How many of the text index's stored pages still hold `word`.
  int index_pages_holding(const std::string& word) {
    auto db = t->db().lock();
    // `items_fts_data` is the table where FTS5 keeps its index as blobs. FTS5 leaves out the
    // prefix a term shares with the term before it, so the search word should begin unlike its
    // neighbours or it may not be stored whole.
    auto stmt = db->prepare("SELECT count(*) FROM items_fts_data WHERE instr(block, ?1) > 0");
    EXPECT_TRUE(stmt.has_value());
    stmt->bind(1, word);
    EXPECT_TRUE(stmt->step().value_or(false));
    // No real count is -1, so a failed read fails both the checks for zero and those for more than
    // zero.
    return static_cast<int>(stmt->integer(0).value_or(-1));
  }
  int index_rows_matching(const std::string& word) {
    auto db = t->db().lock();
    auto stmt = db->prepare("SELECT count(*) FROM items_fts WHERE items_fts MATCH ?1");
    stmt->bind(1, word);
    EXPECT_TRUE(stmt->step().value_or(false));
    return static_cast<int>(stmt->integer(0).value_or(-1));
  }

  testing::TempDir home;
  std::unique_ptr<TestApp> t = std::make_unique<TestApp>();
  // Last, so it is dropped first and nothing set up after it outlives its restore.
  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
};

TEST_F(ItemBin, ListsSplitLiveAndBinnedByLastEdit) {
  EXPECT_EQ(t->call("bin_list").body, "[]");
  EXPECT_EQ(t->call("bin_empty").body, "0");
  // Each step of the clock gives the next item a later edit time. With equal times the list would
  // fall back to the table's order and put "first" ahead of "second".
  t->fake.clock.advance(std::chrono::milliseconds(10));
  const std::string first = create({{"title", "first"}});
  t->fake.clock.advance(std::chrono::milliseconds(10));
  const std::string second = create({{"title", "second"}});
  EXPECT_EQ(titles("items_list"), (std::vector<std::string>{"second", "first", "Welcome to Vesk"}));

  // Binned second first, then first: the bin still lists by last edit.
  ASSERT_TRUE(t->call("item_delete", {{"id", second}}).ok);
  // Counting from the start, the edits fall at 10 ms and 20 ms, and the binnings at 20 ms for
  // "second" and 30 ms for "first". Sorting by bin time would therefore give the opposite order to
  // the one expected.
  t->fake.clock.advance(std::chrono::milliseconds(10));
  ASSERT_TRUE(t->call("item_delete", {{"id", first}}).ok);
  EXPECT_EQ(titles("bin_list"), (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(titles("items_list"), (std::vector<std::string>{"Welcome to Vesk"}));
}

TEST_F(ItemBin, RestoreBringsTheItemAndItsIndexEntryBack) {
  const std::string id = create({{"title", "Restorable"}, {"body", "marmalade"}});
  std::string other = create({{"title", "Other"}});
  ASSERT_TRUE(t->call("link_add", {{"a", id}, {"b", other}}).ok);
  ASSERT_TRUE(t->call("item_delete", {{"id", id}}).ok);
  EXPECT_EQ(index_rows_matching("marmalade"), 0);
  // Drops the events of the setup calls, so the single one counted below must come from the
  // restore.
  t->fake.shell.clear_events();

  // The last argument names the calling window, which comes back as "from" in the event.
  auto r = t->call("bin_restore", {{"id", id}}, "quick");
  ASSERT_TRUE(r.ok) << r.body;
  EXPECT_EQ(r.json()["deletedAt"], 0);
  EXPECT_EQ(r.json(), t->call("item_get", {{"id", id}}).json());
  EXPECT_EQ(index_rows_matching("marmalade"), 1);
  EXPECT_EQ(t->call("links_list").json().size(), 1u) << "binning and restoring keep links";
  auto events = t->fake.shell.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload, "{\"id\":\"" + id + "\",\"from\":\"quick\"}");

  // Restoring a live item succeeds too.
  EXPECT_TRUE(t->call("bin_restore", {{"id", id}}).ok);
}

TEST_F(ItemBin, PurgeRefusesLiveAndUnknownItems) {
  const std::string live = create({{"title", "live"}});
  for (const std::string& id : {live, std::string("nope")}) {
    SCOPED_TRACE(id);
    auto r = t->call("bin_purge", {{"id", id}});
    EXPECT_EQ(r.error(), "That item isn't in the bin.");
  }
  EXPECT_TRUE(t->call("item_get", {{"id", live}}).ok);
}

TEST_F(ItemBin, PurgeDeletesTheItemItsLinksAndItsWords) {
  const std::string id = create({{"title", "Purge"}, {"body", "quokkaflavour"}});
  const std::string other = create({{"title", "Other"}});
  ASSERT_TRUE(t->call("link_add", {{"a", id}, {"b", other}}).ok);
  // Shows that the helper finds the word while it is indexed; without this, the zero after the
  // purge would prove nothing.
  ASSERT_GT(index_pages_holding("quokkaflavour"), 0);
  ASSERT_TRUE(t->call("item_delete", {{"id", id}}).ok);
  t->fake.shell.clear_events();

  auto r = t->call("bin_purge", {{"id", id}});
  ASSERT_TRUE(r.ok) << r.body;
  EXPECT_EQ(r.body, "null");
  EXPECT_EQ(t->call("item_get", {{"id", id}}).error(), "That item no longer exists.");
  EXPECT_EQ(t->call("links_list").body, "[]");
  EXPECT_EQ(index_pages_holding("quokkaflavour"), 0) << "the index pages still hold the purged words";
  // Unlike a restore, a purge announces nothing.
  EXPECT_TRUE(t->fake.shell.events().empty());
}

TEST_F(ItemBin, EmptyDeletesEveryBinnedItemAndItsWords) {
  std::vector<std::string> ids;
  for (const char* word : {"wombatcheese", "numbatjelly"}) ids.push_back(create({{"title", word}}));
  const std::string kept = create({{"title", "kept"}});
  for (const auto& id : ids) ASSERT_TRUE(t->call("item_delete", {{"id", id}}).ok);

  // Three items were created but only two binned, so the count also shows that the live one was
  // passed over.
  EXPECT_EQ(t->call("bin_empty").body, "2");
  EXPECT_EQ(t->call("bin_list").body, "[]");
  EXPECT_TRUE(t->call("item_get", {{"id", kept}}).ok);
  EXPECT_EQ(index_pages_holding("wombatcheese"), 0);
  EXPECT_EQ(index_pages_holding("numbatjelly"), 0);
  EXPECT_EQ(t->call("bin_empty").body, "0");
}

TEST_F(ItemBin, BinnedSecretShowsLockedOrItsSummary) {
  util::SecureBytes key(32);
  randombytes_buf(key.data(), key.size());
  // The key is put straight into the vault state, and must be there before the secret is created
  // and later summarised.
  vesk::testing::vault(t->state()).lock()->key = key;
  const std::string id = create({{"kind", "secret"}, {"title", "Bank"}, {"data", {{"password", "pw"}}}});
  ASSERT_TRUE(t->call("item_delete", {{"id", id}}).ok);
  // The whole object is compared, so the summary may say that a password exists but must not carry
  // its text.
  EXPECT_EQ(t->call("bin_list").json()[0]["data"],
            json({{"hasNotes", false}, {"hasPassword", true}, {"hasTotp", false}, {"url", nullptr}, {"username", nullptr}}));
  // Only the key goes; the row stays as it was, so the same item now lists as locked instead of
  // failing the list.
  vesk::testing::vault(t->state()).lock()->key.reset();
  auto locked = t->call("bin_list").json()[0];
  EXPECT_EQ(locked["title"], "Locked item");
  EXPECT_EQ(locked["locked"], true);
}

}  // namespace
}  // namespace vesk::store
