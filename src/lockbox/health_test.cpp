#include "lockbox/health.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "lockbox/random.hpp"
#include "lockbox/seal.hpp"
#include "lockbox/test_hex.hpp"

namespace vesk::lockbox {
namespace {

// RFC 7693 appendix B.
TEST(Blake2s, Rfc7693Abc) {
  EXPECT_EQ(testing::to_hex(blake2s_256(as_bytes("abc"))),
            "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982");
}

TEST(Blake2s, SaltedDigestsMatchOnlyWithinOneSalt) {
  const auto salt = random_bytes(16);
  const auto other = random_bytes(16);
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
    EXPECT_TRUE(seen.insert(entry).second);
  }
}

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
    if (!std::isnan(c.bits)) {
      EXPECT_NEAR(password_bits(c.password), c.bits, 0.05);
    }
    EXPECT_EQ(password_score(c.password), c.score);
  }
  // An entry followed by four bytes is scored by its bits.
  EXPECT_EQ(password_score("password1234"), score_for_bits(password_bits("password1234")));
  EXPECT_GT(password_score("passwordXq7!"), 0);
}

TEST(PasswordScore, RunsAndPool) {
  EXPECT_DOUBLE_EQ(password_bits("cba"), 3 * std::log2(26.0)) << "falling letters are no run";
  EXPECT_DOUBLE_EQ(password_bits("abcd"), 4 * std::log2(26.0) - 8) << "overlapping windows: two runs";
  EXPECT_DOUBLE_EQ(password_bits("aaaa"), 2 * std::log2(26.0) - 8);
  EXPECT_DOUBLE_EQ(password_bits("ab"), 2 * std::log2(26.0));
  EXPECT_DOUBLE_EQ(password_bits("\xc3\xa9\xc3\xa8"), 2 * std::log2(20.0))
      << "non-ASCII counts as other, by characters";
  EXPECT_DOUBLE_EQ(password_bits("aA1 "), 4 * std::log2(82.0));
}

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
