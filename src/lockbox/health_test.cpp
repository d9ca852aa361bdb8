/*
 * Tests the rating functions on fixed inputs first, then the whole report through the vault_health
 * command of a test app. The second half puts a random key straight into the vault state, creates
 * secrets with item_create, and edits the stored rows by SQL or by sealing them again to reach
 * states the command input does not offer.
 */
#include "lockbox/health.hpp"

#include <gtest/gtest.h>
#include <optional>

#include <cmath>
#include <set>

#include "crypto/seal.hpp"
#include "crypto/test_hex.hpp"
#include "util/random.hpp"

namespace vesk::lockbox {
namespace {

// RFC 7693 appendix B.
TEST(Blake2s, Rfc7693Abc) {
  EXPECT_EQ(crypto::testing::to_hex(blake2s_256(crypto::as_bytes("abc"))),
            "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982");
}

TEST(Blake2s, SaltedDigestsMatchOnlyWithinOneSalt) {
  const auto salt = util::random_bytes(16);
  const auto other = util::random_bytes(16);
  // Joins salt and password by hand to show that hashing them in two steps equals hashing them as
  // one.
  std::vector<std::uint8_t> joined(salt.span().begin(), salt.span().end());
  for (char c : std::string_view("hunter22")) joined.push_back(static_cast<std::uint8_t>(c));
  EXPECT_EQ(password_digest(salt.span(), "hunter22"), blake2s_256(joined));
  EXPECT_EQ(password_digest(salt.span(), "hunter22"), password_digest(salt.span(), "hunter22"));
  EXPECT_NE(password_digest(salt.span(), "hunter22"), password_digest(salt.span(), "hunter23"));
  EXPECT_NE(password_digest(salt.span(), "hunter22"), password_digest(other.span(), "hunter22"));
}

TEST(PasswordScore, CommonTableHasItsForm) {
  auto table = common_passwords();
  ASSERT_EQ(table.size(), 40u);
  std::set<std::string_view> seen;
  for (auto entry : table) {
    SCOPED_TRACE(std::string(entry));
    EXPECT_GE(entry.size(), 5u);
    EXPECT_LE(entry.size(), 8u);
    for (char c : entry) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
    // insert reports false for a value already present, so this catches duplicate entries.
    EXPECT_TRUE(seen.insert(entry).second);
  }
}

// By hand, "zzzzzzzzzz" gives 2 × 4.70 − 4 × 8 = −22.6 and "abcdef" gives 6 × 4.70 − 4 × 4 = 12.2.
TEST(PasswordScore, WorkedExamples) {
  struct Case {
    const char* password;
    double bits;  // NAN: not scored by bits
    int score;
  } cases[] = {
      {"qwhzmkvx", 37.6, 1},           // eight different lower-case letters, no runs
      {"qwhzmkvxbnrt", 56.4, 2},       // twelve
      {"qW3!zK8#mP2$", 76.3, 3},       // twelve mixed: pool 82
      {"qW3!zK8#mP2$xR5%", 101.7, 4},  // sixteen mixed
      {"zzzzzzzzzz", -22.6, 0},        // one repeated: effective length 2, eight runs
      {"abcdef", 12.2, 0},             // six rising letters: four runs
      {"Password", NAN, 0},            // a table entry, any case
      {"password123", NAN, 0},         // entry + three bytes
      {"dragon!!", NAN, 0},
      {"\xe2\x84\xaailler", NAN, 0},  // KELVIN SIGN lower-cases to "k": "killer"
      {"P\xc3\xa4ssword", 49.4, 2},   // not the entry: "ä" is not "a"; pool 72
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    // NAN marks the rows settled by the common table. It never equals itself, so isnan is needed
    // to find it.
    if (!std::isnan(c.bits)) {
      // The expected values are rounded to one decimal, hence the tolerance of 0.05.
      EXPECT_NEAR(password_bits(c.password), c.bits, 0.05);
    }
    EXPECT_EQ(password_score(c.password), c.score);
  }
  // An entry followed by four bytes is scored by its bits.
  EXPECT_EQ(password_score("password1234"), score_for_bits(password_bits("password1234")));
  // Also an entry plus four bytes: twelve characters from a pool of 82 give about 76 bits, a score
  // of 3.
  EXPECT_GT(password_score("passwordXq7!"), 0);
}

TEST(PasswordScore, RunsAndPool) {
  EXPECT_DOUBLE_EQ(password_bits("cba"), 3 * std::log2(26.0)) << "falling letters are no run";
  EXPECT_DOUBLE_EQ(password_bits("abcd"), 4 * std::log2(26.0) - 8) << "overlapping windows: two runs";
  // One distinct character limits the effective length to 2, and the two windows of equal letters
  // cost 8 bits.
  EXPECT_DOUBLE_EQ(password_bits("aaaa"), 2 * std::log2(26.0) - 8);
  EXPECT_DOUBLE_EQ(password_bits("ab"), 2 * std::log2(26.0));
  // Four bytes but two characters: the length counts code points, while the pool gets just the 20
  // for other bytes.
  EXPECT_DOUBLE_EQ(password_bits("\xc3\xa9\xc3\xa8"), 2 * std::log2(20.0))
      << "non-ASCII counts as other, by characters";
  // One character of each class, so the pool is 26 + 26 + 10 + 20.
  EXPECT_DOUBLE_EQ(password_bits("aA1 "), 4 * std::log2(82.0));
}

// Tries each limit just below and exactly on it, since the limit itself belongs to the higher
// score.
TEST(PasswordScore, BitThresholds) {
  struct Case {
    double bits;
    int score;
  } cases[] = {{-5, 0},     {27.999, 0}, {28, 1},     {44.999, 1}, {45, 2},
               {63.999, 2}, {64, 3},     {99.999, 3}, {100, 4},    {500, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    EXPECT_EQ(score_for_bits(c.bits), c.score);
  }
}

TEST(PasswordAge, WholeDaysNeverNegative) {
  const std::int64_t now = 1'750'000'000'000;
  EXPECT_EQ(age_days(now, now - 86'399'999), 0);
  EXPECT_EQ(age_days(now, now - 86'400'000), 1);
  EXPECT_EQ(age_days(now, now - 3 * 86'400'000 - 5), 3);
  EXPECT_EQ(age_days(now, now + 10), 0);
  EXPECT_EQ(age_days(now, now), 0);
}

}  // namespace
}  // namespace vesk::lockbox

#include <sodium.h>

#include "core/db.hpp"
#include "store/item_row.hpp"
#include "testing/key_state.hpp"
#include "testing/test_app.hpp"

namespace vesk::lockbox {
namespace {

using nlohmann::json;

// Sets the fake clock to kNow, so ages are exact, and holds a random lockbox key, so no master
// password has to be set up.
class VaultHealth : public ::testing::Test {
 protected:
  static constexpr std::int64_t kNow = 1'750'000'000'000;
  static constexpr std::int64_t kDay = 86'400'000;

  void SetUp() override {
    isolated_.emplace(home.path());
    t->fake.clock.set_ms(kNow);
    use_new_key();
  }
  // Replaces the key in the vault state without touching stored rows, so secrets added earlier no
  // longer open.
  void use_new_key() {
    util::SecureBytes key(32);
    randombytes_buf(key.data(), key.size());
    vesk::testing::vault(t->state()).lock()->key = key;
  }
  // A secret last changed `age_ms` before now; later rows are older, so the report keeps this order.
  std::string add(const json& data, std::int64_t age_ms = 0) {
    std::string id = t->call("item_create", {{"input", {{"kind", "secret"}, {"title", "E"}, {"data", data}}}}).json()["id"];
    // item_create is given no time, so the change time is written afterwards. A negative `age_ms`
    // puts it in the future.
    exec("UPDATE items SET updated_at = " + std::to_string(kNow - age_ms) + " WHERE id = '" + id + "'");
    return id;
  }
  // ASSERT_TRUE returns from the enclosing function without a value, so a helper that uses it must
  // return void. The database guard is released when the helper ends.
  void exec(const std::string& sql) {
    auto db = t->db().lock();
    ASSERT_TRUE(db->exec(sql)) << sql;
  }
  void reseal(const std::string& id, std::string_view plaintext) {
    // Copies the key, so the vault guard is gone at the end of this statement, before the database
    // is locked.
    auto key = *vesk::testing::vault(t->state()).lock()->key;
    auto db = t->db().lock();
    auto row = store::get_item_row(*db, id).value().value();
    // Sealed with the row's own id, the same id health_report passes when it opens the seal.
    row.sealed = crypto::seal(key.span(), crypto::as_bytes(id), crypto::as_bytes(plaintext)).value();
    ASSERT_TRUE(store::update_item_row(*db, row));
  }
  json report() {
    auto r = t->call("vault_health");
    // EXPECT_TRUE, because ASSERT_TRUE cannot be used in a function that returns a value.
    EXPECT_TRUE(r.ok) << r.body;
    return r.json();
  }
  // `score` is JSON and not an int so that a test can expect null.
  static json line(const std::string& id, json score, int reused, int age, bool totp) {
    return {{"id", id}, {"score", score}, {"reused", reused}, {"ageDays", age}, {"hasTotp", totp}};
  }

  // Members are destroyed in reverse order, so the directory outlives the app declared below it.
  vesk::testing::TempDir home;
  std::unique_ptr<vesk::testing::TestApp> t = std::make_unique<vesk::testing::TestApp>();
  // Last, so it is dropped first and nothing set up after it outlives its restore.
  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
};

TEST_F(VaultHealth, LockedAndEmpty) {
  EXPECT_EQ(t->call("vault_health").body, "[]");
  t->call("item_create", {{"input", {{"kind", "note"}, {"title", "not a secret"}}}});
  EXPECT_EQ(t->call("vault_health").body, "[]");
  // An absent key is the locked state. The error appears although the list would be empty, because
  // the key is fetched before the rows.
  vesk::testing::vault(t->state()).lock()->key.reset();
  EXPECT_EQ(t->call("vault_health").error(), "The lockbox is locked.");
}

// Five rows share a password, but the binned and the archived one do not count, so the three live
// ones each report 2 others. The ages straddle the day limit: kDay - 1 is day 0 and kDay is day 1.
TEST_F(VaultHealth, ReuseCountsLiveEntriesOnly) {
  const std::string a = add({{"password", "qW3!zK8#mP2$"}}, 0);
  const std::string b = add({{"password", "qW3!zK8#mP2$"}, {"totp", " JBSWY3DPEHPK3PXP "}}, kDay - 1);
  const std::string c = add({{"password", "qW3!zK8#mP2$"}}, kDay);
  const std::string other = add({{"password", "qwhzmkvx"}}, 3 * kDay + 5);
  const std::string binned = add({{"password", "qW3!zK8#mP2$"}}, 4 * kDay);
  const std::string archived = add({{"password", "qW3!zK8#mP2$"}}, 5 * kDay);
  exec("UPDATE items SET deleted_at = 1 WHERE id = '" + binned + "'");
  exec("UPDATE items SET archived = 1 WHERE id = '" + archived + "'");
  EXPECT_EQ(report(), json::array({line(a, 3, 2, 0, false), line(b, 3, 2, 0, true), line(c, 3, 2, 1, false),
                                   line(other, 1, 0, 3, false)}));
  // Compares the raw text, since comparing parsed json objects would not notice a different key
  // order.
  const std::string first = R"([{"id":")" + a + R"(","score":3,"reused":2,"ageDays":0,"hasTotp":false},)";
  EXPECT_EQ(t->call("vault_health").body.substr(0, first.size()), first) << "keys in declared order";
}

TEST_F(VaultHealth, EntriesWithoutAPasswordAndAgesInTheFuture) {
  const std::string future = add({{"password", ""}, {"totp", "JBSW"}}, -kDay);
  // U+3000 is Unicode white space, so this totp is blank and does not count as present.
  const std::string absent = add({{"username", "me"}, {"totp", " \u3000"}}, 1);
  const std::string number = add({{"password", 42}}, 2);
  // Here "data" is an array, so its "password" element is not looked up and the row is listed
  // without a score.
  const std::string list = add(json::array({"password", "x"}), 3);
  EXPECT_EQ(report(), json::array({line(future, nullptr, 0, 0, true), line(absent, nullptr, 0, 0, false),
                                   line(number, nullptr, 0, 0, false), line(list, nullptr, 0, 0, false)}));
}

TEST_F(VaultHealth, UnreadableSecretsAreLeftOut) {
  const std::string old_key = add({{"password", "same"}}, 0);
  // From here on the first row is sealed under a key that is no longer held.
  use_new_key();
  const std::string not_json = add({{"password", "same"}}, 1);
  reseal(not_json, "{not json");
  const std::string bare = add({{"password", "same"}}, 2);
  // Valid JSON but no object: unlike the unparsable row it stays in the list, with nothing rated.
  reseal(bare, R"("just a string")");
  const std::string empty = add({{"password", "same"}}, 3);
  exec("UPDATE items SET sealed = NULL WHERE id = '" + empty + "'");
  const std::string kept = add({{"password", "same"}}, 4);
  // The kept row shows 0 reuses although the other rows were created with the same password, so
  // skipped rows add nothing to the counts. Its four lower-case letters give about 19 bits, hence
  // the score of 0.
  EXPECT_EQ(report(), json::array({line(bare, nullptr, 0, 0, false), line(kept, 0, 0, 0, false)}))
      << "rows under another key, without a seal or with a plaintext that is not JSON are missing";
}

TEST_F(VaultHealth, CommonPasswordsLowerCasedFully) {
  // "İ" lower-cases to "i" and a combining dot: "admİn" is not "admin" once lower-cased.
  const std::string dotted = add({{"password", "adm\xc4\xb0n"}}, 0);
  const std::string kelvin = add({{"password", "\xe2\x84\xaaILLER"}}, 1);  // KELVIN SIGN: "killer"
  // Ten bytes, just within the 7 + 3 allowed for "letmein"; the next one has eleven and is rated
  // by its bits.
  const std::string shouting = add({{"password", "LETMEIN99!"}}, 2);       // entry + three bytes
  const std::string longer = add({{"password", "LETMEIN9!xy"}}, 3);       // entry + four bytes
  auto r = report();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0]["score"], password_score("adm\xc4\xb0n"));
  EXPECT_EQ(r[1]["score"], 0);
  EXPECT_EQ(r[2]["score"], 0);
  EXPECT_EQ(r[3]["score"], score_for_bits(password_bits("LETMEIN9!xy")));
  // Eleven characters from a pool of 82 give about 70 bits, so the score cannot be 0 by chance.
  EXPECT_GT(r[3]["score"].get<int>(), 0);
}

}  // namespace
}  // namespace vesk::lockbox
