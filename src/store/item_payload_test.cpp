/*
 * Tests sealing first on rows held in memory, then through the commands of a whole application.
 * The in-memory tests call the seal, open and shaping functions with a random key. The AtRest
 * tests send item commands to a TestApp and read the stored row directly from its database, so
 * they can compare what a caller sees with what was written. Their setup turns encryption on and
 * installs a data key in the shared security state; some tests then change that state midway to
 * reach the locked and switching cases.
 */
#include "store/item_payload.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <sodium.h>

#include <future>
#include <thread>

#include "app/dispatcher.hpp"
#include "core/db.hpp"
#include "crypto/seal.hpp"
#include "testing/key_state.hpp"
#include "testing/test_app.hpp"
#include "util/random.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::store {
namespace {

using nlohmann::json;

util::SecureBytes random_key() {
  util::SecureBytes key(32);
  randombytes_buf(key.data(), key.size());
  return key;
}

// The spaces around the body would be lost if any step trimmed the text.
ItemRow note_row(std::string data = "{}", std::string tags = "[]") {
  ItemRow row;
  row.id = util::new_id();
  row.kind = "note";
  row.title = "Title";
  row.body = " body ";
  row.data = std::move(data);
  row.tags = std::move(tags);
  return row;
}

// Opening gives back equivalent JSON, not the same text: keys come out sorted and spaces go, so {
// "b": 1, "a": [2] } returns as {"a":[2],"b":1}. The other cases show unparsable text falling back
// to {} or [], and valid JSON of an unexpected shape, such as an object for tags, being kept.
TEST(ItemPayload, SealThenOpenGivesBackCompactJson) {
  const struct {
    const char* data;
    const char* tags;
    const char* data_after;
    const char* tags_after;
  } cases[] = {
      {"{ \"b\": 1, \"a\": [2] }", "[\"x\"]", "{\"a\":[2],\"b\":1}", "[\"x\"]"},
      {"not json", "[]", "{}", "[]"},
      {"{}", "{\"k\": 1}", "{}", "{\"k\":1}"},
      {"[1]", "nope", "[1]", "[]"},
  };
  const auto key = random_key();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    ItemRow row = note_row(c.data, c.tags);
    ASSERT_TRUE(seal_item_payload(row, key.span()));
    EXPECT_EQ(row.title, "");
    EXPECT_EQ(row.body, "");
    EXPECT_EQ(row.data, "{}");
    EXPECT_EQ(row.tags, "[]");
    ASSERT_TRUE(row.sealed.has_value());
    ASSERT_TRUE(open_item_payload(row, key.span()));
    EXPECT_FALSE(row.sealed.has_value());
    EXPECT_EQ(row.title, "Title");
    EXPECT_EQ(row.body, " body ");
    EXPECT_EQ(row.data, c.data_after);
    EXPECT_EQ(row.tags, c.tags_after);
  }
}

// Covers two different failures: a seal that does not match its row's id, and a seal that opens
// but holds an incomplete record. The errors differ, yet both rows are shown the same way.
TEST(ItemPayload, RowsThatDoNotOpenShowAsUnreadable) {
  const auto key = random_key();
  ItemRow moved = note_row("{\"a\":1}", "[\"t\"]");
  ASSERT_TRUE(seal_item_payload(moved, key.span()));
  moved.id = util::new_id();  // a seal moved to another row

  ItemRow bad_payload = note_row();
  const std::string text = "{\"title\":\"t\",\"body\":\"b\",\"data\":{}}";
  // Sealed with the right key and id, so decryption succeeds and the error has to come from the
  // check of the record's keys.
  bad_payload.sealed = *crypto::seal(key.span(), crypto::as_bytes(bad_payload.id), crypto::as_bytes(text));
  // Sealing by hand skips the emptying that seal_item_payload does. Without this line the body
  // check below would find " body ".
  bad_payload.title = bad_payload.body = "";

  // Opening removes the seal even when it fails, so it works on a copy and the original stays
  // sealed for the loop below.
  ItemRow copy = moved;
  auto opened = open_item_payload(copy, key.span());
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().text(), "This secret could not be opened.");
  copy = bad_payload;
  opened = open_item_payload(copy, key.span());
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().text(), "Bad data: missing field `tags`");

  for (const ItemRow* row : {&moved, &bad_payload}) {
    Item item = row_to_item(*row, key.span(), std::nullopt);
    EXPECT_EQ(item.title, "Unreadable item");
    EXPECT_EQ(item.body, "");
    EXPECT_EQ(item.data, json::object());
    EXPECT_TRUE(item.tags.empty());
    EXPECT_FALSE(item.locked);
  }
  // Without a data key no opening is tried, so the title is the emptied column and not "Unreadable
  // item". Only secrets are ever marked locked.
  Item without_key = row_to_item(moved, std::nullopt, std::nullopt);
  EXPECT_EQ(without_key.title, "");
  EXPECT_FALSE(without_key.locked);
}

TEST(ItemPayload, SecretRowsAreNeverTouched) {
  const auto key = random_key();
  ItemRow row = note_row();
  row.kind = "secret";
  // These bytes are no record sealed with this key, so opening them would fail. Success below
  // shows that the kind is checked first.
  row.sealed = std::vector<std::uint8_t>(48, 7);
  ItemRow before = row;
  ASSERT_TRUE(seal_item_payload(row, key.span()));
  ASSERT_TRUE(open_item_payload(row, key.span()));
  EXPECT_EQ(row.sealed, before.sealed);
  EXPECT_EQ(row.title, before.title);
}

class AtRest : public ::testing::Test {
 protected:
  void SetUp() override {
    isolated_.emplace(home.path());
    // The lock is held to the end of the function, so encryption and its key appear together to
    // whoever takes the lock next.
    auto security = vesk::testing::security(t->state()).lock();
    security->config.encrypt_data = true;
    security->data_key = random_key();
  }
  // Returns the columns as stored, without opening them. A database error and an absent row both
  // come back as nullopt, and the database lock is released on return so that later commands can
  // take it.
  std::optional<ItemRow> stored(const std::string& id) {
    auto db = t->db().lock();
    return get_item_row(*db, id).value_or(std::nullopt);
  }

  testing::TempDir home;
  std::unique_ptr<testing::TestApp> t = std::make_unique<testing::TestApp>();
  // Last, so it is dropped first and nothing set up after it outlives its restore.
  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
};

TEST_F(AtRest, NewAndChangedRowsAreSealedAndTheFilesHoldNoTitle) {
  auto made = t->call("item_create", {{"input", {{"title", "Xylophonicus"}, {"body", "first"}, {"tags", {"alpha"}}}}});
  ASSERT_TRUE(made.ok) << made.body;
  EXPECT_EQ(made.json()["title"], "Xylophonicus");
  const std::string id = made.json()["id"];
  auto row = stored(id);
  ASSERT_TRUE(row && row->sealed);
  EXPECT_EQ(row->title, "");
  EXPECT_EQ(row->tags, "[]");

  // The patch names only the body, so the title can come back right only if the sealed row was
  // opened before the change and sealed again after it.
  auto changed = t->call("item_update", {{"id", id}, {"patch", {{"body", "Zebrafinchology"}}}});
  ASSERT_TRUE(changed.ok) << changed.body;
  EXPECT_EQ(changed.json()["title"], "Xylophonicus");
  EXPECT_EQ(changed.json()["body"], "Zebrafinchology");
  row = stored(id);
  ASSERT_TRUE(row && row->sealed);
  EXPECT_EQ(row->body, "");

  auto listed = t->call("items_list").json();
  auto found = std::find_if(listed.begin(), listed.end(), [&](const json& i) { return i["id"] == id; });
  ASSERT_NE(found, listed.end());
  EXPECT_EQ((*found)["tags"], json({"alpha"}));
  EXPECT_EQ((*found)["body"], "Zebrafinchology");

  const auto dir = std::filesystem::path(t->data_dir());
  // The write-ahead log is searched too, since recent commits can sit there before SQLite moves
  // them into the main file.
  for (const char* name : {"vesk.db", "vesk.db-wal"}) {
    SCOPED_TRACE(name);
    const std::string bytes = testing::read_file(dir / name);
    EXPECT_EQ(bytes.find("Xylophonicus"), std::string::npos);
    EXPECT_EQ(bytes.find("Zebrafinchology"), std::string::npos);
  }
}

TEST_F(AtRest, ARowWhoseSealFailsIsUnreadableAndTheRestOpen) {
  const std::string good = t->call("item_create", {{"input", {{"title", "Good"}}}}).json()["id"];
  const std::string bad = t->call("item_create", {{"input", {{"title", "Bad"}}}}).json()["id"];
  {
    auto db = t->db().lock();
    // The damage is written by SQL, past the sealing code, and the cast keeps the value a blob.
    // The other row must still list normally.
    ASSERT_TRUE(db->exec("UPDATE items SET sealed = CAST('damaged bytes, more than twenty-four' AS BLOB) WHERE id = '" +
                         bad + "'"));
  }
  std::map<std::string, std::string> titles;
  for (const auto& item : t->call("items_list").json()) titles[item["id"]] = item["title"];
  EXPECT_EQ(titles[good], "Good");
  EXPECT_EQ(titles[bad], "Unreadable item");
  EXPECT_EQ(t->call("item_get", {{"id", bad}}).json()["title"], "Unreadable item");
}

TEST_F(AtRest, NoKeyMeansLockedAndNothingWritten) {
  const std::string id = t->call("item_create", {{"input", {{"title", "Sealed"}}}}).json()["id"];
  // The key goes only after the create, so a sealed row already exists for the update below.
  vesk::testing::security(t->state()).lock()->data_key.reset();
  for (const char* name : {"items_list", "bin_list", "item_create"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(t->call(name, {{"input", json::object()}}).error(), "Vesk is locked.");
  }
  // With encryption off a sealed row cannot be opened for a change either.
  vesk::testing::security(t->state()).lock()->config.encrypt_data = false;
  EXPECT_EQ(t->call("item_update", {{"id", id}, {"patch", {{"title", "x"}}}}).error(), "Vesk is locked.");
  // The seal still being there shows that the refused update did not replace the row with clear
  // text.
  EXPECT_TRUE(stored(id)->sealed.has_value());
}

// The create is sent while encryption is off and the key-change lock is taken. If it chose between
// clear and sealed before waiting for that lock, it would act on the old setting and store clear
// text.
TEST_F(AtRest, CreateWaitsForAKeyChangeInProgress) {
  vesk::testing::security(t->state()).lock()->config.encrypt_data = false;
  std::promise<core::Reply> replied;
  {
    std::unique_lock change(vesk::testing::key_change(t->state()));
    app::dispatch(*t->app, "item_create", {{"input", {{"title", "During switch"}}}}, "main",
                   [&](core::Reply r) { replied.set_value(std::move(r)); });
    // Gives the command time to start and reach the lock while encryption is still off.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The switch turns sealing on while it holds the key-change lock.
    vesk::testing::security(t->state()).lock()->config.encrypt_data = true;
  }
  // Waits outside the block on purpose: the create needs the lock held there, so waiting inside
  // would never end.
  auto reply = replied.get_future().get();
  ASSERT_TRUE(reply.ok) << reply.body;
  auto row = stored(json::parse(reply.body)["id"]);
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->sealed.has_value()) << "a clear row was written while at-rest encryption was on";
}

}  // namespace
}  // namespace vesk::store
