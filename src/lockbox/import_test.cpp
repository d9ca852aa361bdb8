/*
 * Checks importing through the vault_import command and, where a test needs its own threads or the
 * JSON itself, through direct calls. The fixture fixes the clock and puts a key into the vault
 * state, so rows can be sealed and then opened again. Results are seen from two sides: secrets()
 * loads the stored rows as they are, and reveal() opens one with the key now in place. Tests lock
 * the lockbox by resetting that key, and reach the database directly to clear rows or make an
 * insert fail.
 */
#include "lockbox/import.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <sodium.h>

#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "core/app_state.hpp"
#include "core/db.hpp"
#include "store/items.hpp"
#include "store/item_row.hpp"
#include "testing/key_state.hpp"
#include "testing/test_app.hpp"

namespace vesk::lockbox {
namespace {

using nlohmann::json;

// Each test has its own app and home folder, so rows and keys don't carry over from one test to
// the next.
class VaultImport : public ::testing::Test {
 protected:
  // The fake clock is set to this, so stored times can be compared exactly.
  static constexpr std::int64_t kNow = 1'750'000'000'000;

  void SetUp() override {
    isolated_.emplace(home.path());
    t->fake.clock.set_ms(kNow);
    // A random key placed straight into the vault state makes the lockbox count as open, with no
    // password step.
    util::SecureBytes key(32);
    randombytes_buf(key.data(), key.size());
    vesk::testing::vault(t->state()).lock()->key = key;
  }
  vesk::testing::CallResult import(const json& entries) { return t->call("vault_import", {{"entries", entries}}); }
  // Holds the database lock until it returns, so callers run their next command after the call and
  // not during it.
  std::vector<store::ItemRow> secrets() {
    auto db = t->db().lock();
    std::vector<store::ItemRow> out;
    auto rows = store::load_item_rows(*db);
    for (auto& row : rows.value())
      if (row.kind == "secret") out.push_back(std::move(row));
    return out;
  }
  // Returns nothing because ASSERT_TRUE needs a void function; a failure ends this helper but not
  // the test that called it.
  void exec(const std::string& sql) {
    auto db = t->db().lock();
    ASSERT_TRUE(db->exec(sql)) << sql;
  }
  json reveal(const std::string& id) { return t->call("vault_reveal", {{"id", id}}).json(); }

  // Declared before the app, so the folder outlasts it.
  vesk::testing::TempDir home;
  std::unique_ptr<vesk::testing::TestApp> t = std::make_unique<vesk::testing::TestApp>();
  // Last, so it is dropped first and nothing set up after it outlives its restore.
  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
};

// A restore replaces the lockbox key while it holds the key-change lock: a secret write that took
// the previous key before it must not land afterwards, sealed under a key that no longer exists.
TEST_F(VaultImport, SecretWritesWaitForAKeyChangeInProgress) {
  // The threads and their results live outside the block so that joining happens after the lock is
  // released. Joining inside would wait for threads that are themselves waiting for the lock.
  std::thread import_thread, create_thread;
  Result<std::size_t> imported = 0u;
  // Starts as an error, so a create that never stored its result fails the check below.
  Result<store::Item> created = fail_message("not run");
  {
    // Held exclusively, as a restore does, while the writes ask for it shared.
    std::unique_lock restoring(vesk::testing::key_change(t->state()));
    import_thread = std::thread([&] {
      std::vector<ImportEntry> entries(1);
      entries[0].secret = crypto::Secret("imported", json::object({{"password", "p1"}}), {});
      imported = vault_import(*t->app, std::move(entries));
    });
    create_thread = std::thread([&] {
      store::ItemInput input;
      input.kind = "secret";
      input.title = "created";
      input.data = json::object({{"password", "p2"}});
      created = store::Items::create(*t->app, std::move(input));
    });
    // Gives both threads time to reach the lock, where a writer that didn't wait would pick up the
    // old key. If they start late, they find the new key and the test still passes, so a slow
    // machine can't make it fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    util::SecureBytes restored_key(32);  // what the restored database's lockbox opens with
    randombytes_buf(restored_key.data(), restored_key.size());
    // Swapped before the block ends, so the writers can see only the new key once the lock is
    // released.
    vesk::testing::vault(t->state()).lock()->key = restored_key;
  }
  import_thread.join();
  create_thread.join();
  ASSERT_TRUE(imported) << imported.error().text();
  ASSERT_TRUE(created) << created.error().text();
  const auto rows = secrets();
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    // Revealing uses the current key, so a row sealed under the earlier one would fail to open.
    auto shown = t->call("vault_reveal", {{"id", row.id}});
    EXPECT_TRUE(shown.ok) << shown.body;  // sealed under the key now in force
  }
}

TEST_F(VaultImport, StoresEachEntryAsASealedSecret) {
  std::string long_title;
  // This character takes two bytes in UTF-8, so 301 of them are 602 bytes and a cut by bytes would
  // give a different title from a cut by characters.
  for (int i = 0; i < 301; ++i) long_title += "\xc3\xa9";
  const json data = {{"password", "pw"}, {"username", "me"}, {"zz", {1, 2}}};
  // The first entry carries an ideographic space to trim, tags that fold together and a key to
  // ignore. The second has a title alone, so its data and tags take the absent path.
  auto reply = import(json::array({
      {{"title", "  Bank \u3000"}, {"data", data}, {"tags", {"#Work", "work", " Home "}}, {"other", 1}},
      {{"title", "  " + long_title + "  "}},
  }));
  ASSERT_TRUE(reply.ok) << reply.body;
  EXPECT_EQ(reply.body, "2");
  auto rows = secrets();
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(row.id.size(), 32u);
    // The readable columns hold nothing of the entry; its title, data and tags are found only by
    // opening `sealed`.
    EXPECT_EQ(row.title, "");
    EXPECT_EQ(row.body, "");
    EXPECT_EQ(row.data, "{}");
    EXPECT_EQ(row.tags, "[]");
    EXPECT_FALSE(row.pinned);
    EXPECT_FALSE(row.archived);
    EXPECT_EQ(row.created_at, kNow);
    EXPECT_EQ(row.updated_at, kNow);
    EXPECT_EQ(row.deleted_at, 0);
    ASSERT_TRUE(row.sealed);
  }
  std::map<std::string, json> shown;
  // Keyed by the revealed title, so the checks don't depend on the order in which rows are loaded.
  for (const auto& row : rows) shown[reveal(row.id)["title"]] = reveal(row.id);
  ASSERT_TRUE(shown.count("Bank"));
  EXPECT_EQ(shown["Bank"]["data"], data);
  std::string cut;
  for (int i = 0; i < 300; ++i) cut += "\xc3\xa9";
  ASSERT_TRUE(shown.count(cut)) << "300 characters after trimming, no ellipsis";
  // An entry without data reads back as null, not as an empty object.
  EXPECT_EQ(shown[cut]["data"], nullptr);
  const auto bank = std::find_if(rows.begin(), rows.end(), [&](auto& r) { return reveal(r.id)["title"] == "Bank"; });
  auto item = t->call("item_get", {{"id", bank->id}}).json();
  // "#Work", "work" and " Home " come down to two tags: the leading sign, the outer spaces and the
  // capitals go, and the repeat is dropped.
  EXPECT_EQ(item["tags"], json({"work", "home"})) << item.dump();
}

TEST_F(VaultImport, CreationTimesKeptOnlyWhenInThePast) {
  // Both ends of the kept range are tried, 1 and kNow, along with their neighbours 0 and kNow + 1.
  // The null stands in for a time that isn't given.
  const struct {
    json created;
    std::int64_t stored;
  } cases[] = {
      {nullptr, kNow}, {0, kNow}, {-5, kNow}, {kNow + 1, kNow}, {1, 1}, {1'600'000'000'000, 1'600'000'000'000},
      {kNow, kNow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.created.dump());
    // Clears the previous case's row, so the single row left below belongs to this one.
    exec("DELETE FROM items WHERE kind = 'secret'");
    ASSERT_TRUE(import(json::array({{{"title", "T"}, {"createdAt", c.created}}})).ok);
    ASSERT_EQ(secrets().size(), 1u);
    EXPECT_EQ(secrets()[0].created_at, c.stored);
  }
}

TEST_F(VaultImport, TheEntryLimitComesBeforeTheKey) {
  json entries = json::array();
  // Filled to exactly the limit and later grown by one, so the same list shows both sides of the
  // boundary.
  for (int i = 0; i < 50'000; ++i) entries.push_back({{"title", "e"}});
  auto accepted = import(entries);
  EXPECT_EQ(accepted.body, "50000");
  entries.push_back({{"title", "one more"}});
  // With no key in place, asking for it first would give the locked error instead of the limit's.
  vesk::testing::vault(t->state()).lock()->key.reset();
  const auto before = vesk::testing::vault(t->state()).lock()->last_use;
  // Moves the clock so that a use of the key would leave a different last_use; at an unchanged
  // time the comparison could not show it.
  t->fake.clock.advance(std::chrono::seconds(5));
  EXPECT_EQ(import(entries).error(), "That's more than 50,000 entries; split the export.");
  EXPECT_EQ(vesk::testing::vault(t->state()).lock()->last_use, before);
  // The refused call added nothing to the rows of the accepted one.
  EXPECT_EQ(secrets().size(), 50'000u);
}

TEST_F(VaultImport, EmptyListsAndTheLockedLockbox) {
  EXPECT_EQ(import(json::array()).body, "0");
  vesk::testing::vault(t->state()).lock()->key.reset();
  // Even with nothing to seal the key is asked for, so the same empty list that gave 0 above now
  // fails.
  EXPECT_EQ(import(json::array()).error(), "The lockbox is locked.");
  EXPECT_EQ(import(json::array({{{"title", "T"}}})).error(), "The lockbox is locked.");
  EXPECT_TRUE(secrets().empty());
}

TEST_F(VaultImport, AFailingEntryLeavesNoEntryOfTheCall) {
  ASSERT_TRUE(import(json::array({{{"title", "earlier"}}})).ok);
  // The trigger counts the secrets before each insert. With the earlier one in place it sees 1 for
  // a, 2 for b and 3 for c, so two rows go in before the third aborts.
  exec("CREATE TEMP TRIGGER third BEFORE INSERT ON items "
       "WHEN (SELECT count(*) FROM items WHERE kind = 'secret') >= 3 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  EXPECT_EQ(import(json::array({{{"title", "a"}}, {{"title", "b"}}, {{"title", "c"}}})).error(),
            "Database error: disk full");
  ASSERT_EQ(secrets().size(), 1u) << "only the earlier import's entry stays";
  EXPECT_EQ(reveal(secrets()[0].id)["title"], "earlier");
  exec("DROP TRIGGER third");
  // A transaction still open from the failed call would keep this one from starting its own.
  EXPECT_EQ(import(json::array({{{"title", "a"}}})).body, "1") << "no transaction was left open";
}

TEST_F(VaultImport, BadEntriesFailTheArguments) {
  const std::string prefix = "invalid args `entries` for command `vault_import`: ";
  // Each case breaks one rule. The last is one above the largest i64, so it arrives as an unsigned
  // number and gets the range message instead of the type message.
  const struct {
    json entries;
    const char* reason;
  } cases[] = {
      {json::object(), "invalid type: map, expected a sequence"},
      {json::array({"x"}), "invalid type: string \"x\", expected struct ImportEntry"},
      {json::array({{{"data", 1}}}), "missing field `title`"},
      {json::array({{{"title", nullptr}}}), "invalid type: null, expected a string"},
      {json::array({{{"title", "T"}, {"tags", {"a", 1}}}}), "invalid type: integer `1`, expected a string"},
      {json::array({{{"title", "T"}, {"tags", "a"}}}), "invalid type: string \"a\", expected a sequence"},
      {json::array({{{"title", "T"}, {"createdAt", 1.5}}}), "invalid type: floating point `1.5`, expected i64"},
      {json::array({{{"title", "T"}, {"createdAt", 9223372036854775808ull}}}),
       "invalid value: integer `9223372036854775808`, expected i64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries.dump());
    EXPECT_EQ(import(c.entries).error(), prefix + c.reason);
  }
  EXPECT_EQ(t->call("vault_import").error(), prefix + "command vault_import missing required key entries");
  // The largest i64 passes the reading, but it lies after the clock's time, so the row gets kNow
  // instead.
  EXPECT_TRUE(import(json::array({{{"title", "T"}, {"createdAt", 9223372036854775807ll}, {"tags", nullptr}}})).ok)
      << "the largest i64 reads; null tags count as none";
  // The one row is from the call just above; the refused ones stored nothing.
  EXPECT_EQ(secrets().size(), 1u);
}

TEST(ImportEntries, TakingThemWipesTheRequest) {
  json value = json::array({{{"title", "Bank"}, {"data", {{"password", "hunter22"}}}, {"notes", "n0tes"}}});
  // Called directly, because the test has to look at the same JSON value afterwards.
  auto entries = take_import_entries(value);
  ASSERT_TRUE(entries);
  // Shows that the data was moved out before the wipe and didn't go with it.
  EXPECT_EQ(entries->at(0).secret.data["password"], "hunter22");
  EXPECT_EQ(value.dump().find("hunter22"), std::string::npos);
  EXPECT_EQ(value.dump().find("n0tes"), std::string::npos) << "ignored keys are wiped too";
}

}  // namespace
}  // namespace vesk::lockbox
