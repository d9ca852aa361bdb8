/*
 * Follows a secret from JSON text through its summary and its seal up to the app's commands. The
 * first tests work on plain values, the lockbox test moves a fake clock by hand, and the fixture
 * tests run a test app under a temporary home with a random key placed straight into the vault's
 * state. Steps within a test build on the row, key or clock left by the steps before them, so they
 * can't be reordered freely.
 */
#include "crypto/secret.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <sodium.h>

#include "core/keys.hpp"
#include "core/lockbox_state.hpp"
#include "platform/fake/fake_services.hpp"
#include "store/item_row.hpp"
#include "testing/key_state.hpp"
#include "testing/test_app.hpp"
#include "util/random.hpp"

namespace vesk::crypto {
namespace {

using nlohmann::json;

// Each call gives a different key, which is what the wrong-key checks below rely on.
util::SecureBytes random_key() {
  util::SecureBytes key(32);
  randombytes_buf(key.data(), key.size());
  return key;
}

// Accepted cases are parsed and written back, so the expected text also fixes the written form:
// title, data, tags in that order, keys inside data sorted, absent data as null and absent tags as
// an empty list. The refusals cover a missing title, a repeated key, wrong types, text after the
// value, and arrays that are empty or too long.
TEST(SecretJson, ReadsObjectAndArrayFormsAndRefusesTheRest) {
  const struct {
    const char* text;
    const char* written;  // empty: refused
  } cases[] = {
      {R"({"tags":["a"],"data":{"z":1,"b":2},"title":"T","other":[1]})", R"({"title":"T","data":{"b":2,"z":1},"tags":["a"]})"},
      {R"({"title":"T"})", R"({"title":"T","data":null,"tags":[]})"},
      {R"(["T",{"u":"x"}])", R"({"title":"T","data":{"u":"x"},"tags":[]})"},
      {R"(["T",null,["t"]])", R"({"title":"T","data":null,"tags":["t"]})"},
      {R"({"data":{}})", ""},
      {R"({"title":"T","title":"U"})", ""},
      {R"({"title":5})", ""},
      {R"({"title":"T","tags":[1]})", ""},
      {R"({"title":"T"} x)", ""},
      {R"([])", ""},
      {R"(["T",null,[],4])", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto secret = read_secret(c.text);
    if (std::string(c.written).empty()) {
      EXPECT_FALSE(secret.has_value());
      continue;
    }
    ASSERT_TRUE(secret.has_value()) << secret.error();
    EXPECT_EQ(secret_json(*secret), c.written);
  }
}

// A password counts only when it is text with something besides spaces: both " " and the number 5
// give hasPassword false. The username is copied as it stands, even the number 42. Data that is an
// array gives the same summary as an object with none of the fields.
TEST(SecretJson, SummaryShowsOnlyWhatListsNeed) {
  const struct {
    json data;
    json summary;
  } cases[] = {
      {{{"password", " "}, {"username", 42}, {"notes", "n"}, {"totp", "JBSW"}, {"url", "https://x"}},
       {{"hasNotes", true}, {"hasPassword", false}, {"hasTotp", true}, {"url", "https://x"}, {"username", 42}}},
      {json::array({1}),
       {{"hasNotes", false}, {"hasPassword", false}, {"hasTotp", false}, {"url", nullptr}, {"username", nullptr}}},
      {{{"password", 5}},
       {{"hasNotes", false}, {"hasPassword", false}, {"hasTotp", false}, {"url", nullptr}, {"username", nullptr}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data.dump());
    EXPECT_EQ(secret_summary(c.data), c.summary);
  }
  // Compares the serialised text, which the value comparisons above do not pin.
  EXPECT_EQ(secret_summary(json::object()).dump(),
            R"({"hasNotes":false,"hasPassword":false,"hasTotp":false,"url":null,"username":null})");
}

TEST(SecretSeal, OpensOnlyUnderItsOwnIdAndKey) {
  const auto key = random_key();
  store::ItemRow row;
  row.id = util::new_id();
  row.kind = "secret";
  // Nothing has been sealed into the row yet, and that is reported apart from a seal that fails to
  // open.
  EXPECT_EQ(open_secret(key.span(), row.id, row.sealed).error().text(), "This secret is empty.");
  row.sealed = *seal_secret(key.span(), row.id, Secret("Bank", json{{"password", "pw"}}, {"money"}));
  auto opened = open_secret(key.span(), row.id, row.sealed);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->title, "Bank");
  EXPECT_EQ(opened->data["password"], "pw");

  // The same sealed bytes under another id: the id takes part in the seal, so a blob copied to a
  // different row does not open even with the right key.
  store::ItemRow moved = row;
  moved.id = util::new_id();
  EXPECT_EQ(open_secret(key.span(), moved.id, moved.sealed).error().text(), "This secret could not be opened.");
  EXPECT_EQ(open_secret(random_key().span(), row.id, row.sealed).error().text(), "This secret could not be opened.");
  // Sealed correctly under this id and key, but the content is no secret. Opening works and
  // parsing fails, so the error names the missing field instead of giving the general message.
  row.sealed = *seal(key.span(), as_bytes(row.id), as_bytes(R"({"data":1})"));
  EXPECT_EQ(open_secret(key.span(), row.id, row.sealed).error().text(), "Bad data: missing field `title`");
}

// Traced with the 60 second limit: a use at 60 s is still allowed and restarts the period, a read
// at 120 s is allowed but restarts nothing, and a read at 120.001 s is past the limit.
TEST(LockboxKey, EveryUseRestartsTheIdlePeriodAndTheIdleCheckRunsFirst) {
  platform::fake::FakeClock clock;
  core::LockboxState state;
  state.auto_lock = std::chrono::seconds(60);
  state.last_use = clock.now();
  EXPECT_EQ(core::lockbox_key(state, clock).error().text(), "The lockbox is locked.");
  state.key = random_key();
  clock.advance(std::chrono::seconds(60));
  ASSERT_TRUE(core::lockbox_key(state, clock)) << "exactly at the limit the lockbox stays open";
  clock.advance(std::chrono::seconds(60));
  EXPECT_TRUE(core::lockbox_key_for_reading(state, clock).has_value()) << "the use above restarted the period";
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(core::lockbox_key_for_reading(state, clock).has_value()) << "reading does not count as a use";
  // The idle check does more than refuse: it drops the key from the state.
  EXPECT_FALSE(state.key.has_value());
}

class SecretItems : public ::testing::Test {
 protected:
  void SetUp() override {
    isolated_.emplace(home.path());
    // The lockbox counts as open while this field holds a key; lock() below closes it by clearing
    // the same field.
    vesk::testing::vault(t->state()).lock()->key = random_key();
    t->fake.clock.advance(std::chrono::milliseconds(1));  // listed after the welcome note
  }
  // Uses EXPECT_TRUE because ASSERT_TRUE can't be used in a function that returns a value; after a
  // failure the caller gets a null value.
  json create(const json& input) {
    auto r = t->call("item_create", {{"input", input}});
    EXPECT_TRUE(r.ok) << r.body;
    return r.ok ? r.json() : json();
  }
  void lock() { vesk::testing::vault(t->state()).lock()->key.reset(); }

  // Declared first so that it is destroyed last, after the app and the isolation that use the
  // folder.
  testing::TempDir home;
  std::unique_ptr<testing::TestApp> t = std::make_unique<testing::TestApp>();
  // Last, so it is dropped first and nothing set up after it outlives its restore.
  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
};

// The replies also show the clean-up on the way in: " Bank " is trimmed, "Money" becomes "money",
// and the body is not kept for a secret.
TEST_F(SecretItems, AreSealedAndListedAsTheirSummary) {
  auto item = create({{"kind", "secret"},
                      {"title", " Bank "},
                      {"body", "dropped"},
                      {"data", {{"username", "ann"}, {"password", "hunter2"}}},
                      {"tags", {"Money"}}});
  const std::string id = item["id"];
  const json summary = {{"hasNotes", false}, {"hasPassword", true}, {"hasTotp", false}, {"url", nullptr}, {"username", "ann"}};
  EXPECT_EQ(item["title"], "Bank");
  EXPECT_EQ(item["body"], "");
  EXPECT_EQ(item["data"], summary);
  EXPECT_EQ(item["tags"], json({"money"}));
  EXPECT_EQ(item["locked"], false);
  {
    // The plain columns hold only empty values, so title, data and tags exist in the sealed blob
    // alone. The scope ends the hold on the database before the next command runs.
    auto db = t->db().lock();
    auto row = *store::get_item_row(*db, id);
    EXPECT_EQ(row->title, "");
    EXPECT_EQ(row->data, "{}");
    EXPECT_EQ(row->tags, "[]");
    EXPECT_TRUE(row->sealed.has_value());
  }
  EXPECT_EQ(t->call("items_list").json()[0]["data"], summary);

  lock();
  // What stays visible while locked is what lies outside the seal: id, kind, flags and times. The
  // title is a placeholder.
  const json locked = {{"id", id},          {"kind", "secret"}, {"title", "Locked item"},  {"body", ""},
                       {"data", json::object()}, {"tags", json::array()}, {"pinned", false}, {"archived", false},
                       {"createdAt", item["createdAt"]}, {"updatedAt", item["updatedAt"]}, {"deletedAt", 0},
                       {"locked", true}};
  EXPECT_EQ(t->call("item_get", {{"id", id}}).json(), locked);
  EXPECT_EQ(t->call("items_list").json()[0], locked);
}

TEST_F(SecretItems, UpdateNeedsTheLockboxOnlyForItsContent) {
  const std::string id = create({{"kind", "secret"}, {"title", "Mail"}, {"data", {{"password", "a"}, {"url", "u"}}}})["id"];
  // The data patch is merged field by field: the password changes from a to b while the url,
  // absent from the patch, survives.
  auto changed = t->call("item_update", {{"id", id}, {"patch", {{"title", " Post "}, {"data", {{"password", "b"}}}, {"body", "x"}}}});
  ASSERT_TRUE(changed.ok) << changed.body;
  EXPECT_EQ(changed.json()["title"], "Post");
  EXPECT_EQ(changed.json()["body"], "");
  EXPECT_EQ(t->call("vault_reveal", {{"id", id}}).body, R"({"data":{"password":"b","url":"u"},"title":"Post"})");

  lock();
  // The pinned flag is not part of the sealed content, so it can change without the key; the new
  // title further down can't.
  auto pinned = t->call("item_update", {{"id", id}, {"patch", {{"pinned", true}}}});
  ASSERT_TRUE(pinned.ok) << pinned.body;
  EXPECT_EQ(pinned.json()["title"], "Locked item");
  EXPECT_EQ(pinned.json()["pinned"], true);
  EXPECT_EQ(t->call("item_update", {{"id", id}, {"patch", {{"title", "New"}}}}).error(), "The lockbox is locked.");
  // An open lockbox with the wrong key: the list shows the item as locked instead of failing as a
  // whole.
  vesk::testing::vault(t->state()).lock()->key = random_key();
  EXPECT_EQ(t->call("items_list").json()[0]["title"], "Locked item") << "a seal that will not open";
}

TEST_F(SecretItems, RevealChecksTheItemAndTheLockbox) {
  const std::string id = create({{"kind", "secret"}, {"title", "Wifi"}, {"data", {{"password", "pw"}}}})["id"];
  const std::string note = create({{"title", "Note"}})["id"];
  EXPECT_EQ(t->call("vault_reveal", {{"id", id}}).body, R"({"data":{"password":"pw"},"title":"Wifi"})");
  // A note and an unknown id get the same answer.
  for (const std::string& other : {note, std::string("nope")})
    EXPECT_EQ(t->call("vault_reveal", {{"id", other}}).error(), "That secret no longer exists.");
  ASSERT_TRUE(t->call("item_delete", {{"id", id}}).ok);
  EXPECT_TRUE(t->call("vault_reveal", {{"id", id}}).ok) << "a binned secret still reveals";
  {
    // Empties the seal directly in the database to get a secret row with no content.
    auto db = t->db().lock();
    ASSERT_TRUE(db->exec("UPDATE items SET sealed = NULL WHERE id = '" + id + "'"));
  }
  EXPECT_EQ(t->call("vault_reveal", {{"id", id}}).error(), "This secret is empty.");
  // The row is still empty here, yet the locked error wins, so the lockbox is checked before the
  // seal.
  lock();
  EXPECT_EQ(t->call("vault_reveal", {{"id", id}}).error(), "The lockbox is locked.");
}

}  // namespace
}  // namespace vesk::crypto
