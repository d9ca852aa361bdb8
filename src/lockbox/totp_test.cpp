/*
 * Checks one-time codes and seed parsing first as plain functions, then through a test app with
 * stored entries. The fixture puts a lockbox key straight into the vault state, so entries can be
 * written and read without setting a master password. A fixture test stores an entry with
 * item_create, sets the fake clock and asks vault_totp for the code, so seed, key and time can
 * each be varied alone. Guards on the vault are kept in short scopes, because the commands take
 * the same mutex.
 */
#include "lockbox/totp.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <sodium.h>

#include "crypto/seal.hpp"
#include "testing/key_state.hpp"
#include "testing/test_app.hpp"

namespace vesk::lockbox {
namespace {

// The length is passed on explicitly, so a zero byte inside a decoded seed does not cut the
// comparison short.
std::string text_of(const util::SecureBytes& b) {
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// RFC 6238 appendix B, 8 digits, period 30.
TEST(TotpCode, Rfc6238Table) {
  // The seeds are as long as the output of their hash: 20 bytes for SHA-1, 32 for SHA-256 and 64
  // for SHA-512. Using the 20-byte seed for all three would give other codes than the table's.
  const std::string seed1 = "12345678901234567890";
  const std::string seed256 = "12345678901234567890123456789012";
  const std::string seed512 = "1234567890123456789012345678901234567890123456789012345678901234";
  struct Row {
    // Needs 64 bits: the last row's 20000000000 does not fit in 32.
    std::int64_t time;
    const char *sha1, *sha256, *sha512;
  } rows[] = {
      {59, "94287082", "46119246", "90693936"},         {1111111109, "07081804", "68084774", "25091201"},
      {1111111111, "14050471", "67062674", "99943326"}, {1234567890, "89005924", "91819424", "93441116"},
      {2000000000, "69279037", "90698825", "38618901"}, {20000000000, "65353130", "77737706", "47863826"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.time);
    for (auto [algorithm, seed, code] : {std::tuple{TotpAlgorithm::Sha1, seed1, row.sha1},
                                         std::tuple{TotpAlgorithm::Sha256, seed256, row.sha256},
                                         std::tuple{TotpAlgorithm::Sha512, seed512, row.sha512}}) {
      TotpParams params;
      // The text's own bytes are the key here. Base32 is left out, so a failure points at the code
      // computation and not at the decoder.
      params.secret = util::SecureBytes(crypto::as_bytes(seed));
      // The table lists eight digits; the default of six would give only the tail of each code.
      params.digits = 8;
      params.algorithm = algorithm;
      EXPECT_EQ(totp_code(params, row.time).code, code);
    }
  }
}

TEST(TotpCode, SecondsLeftPaddingAndSixDigits) {
  // 32 Base32 characters carry 160 bits, which are the 20 bytes of the SHA-1 seed above.
  auto params = parse_totp("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ").value();
  EXPECT_EQ(text_of(params.secret), "12345678901234567890");
  auto at59 = totp_code(params, 59);
  // The same number as the table's 94287082, cut to its last six digits.
  EXPECT_EQ(at59.code, "287082");
  // 59 mod 30 is 29, so 30 - 29 = 1 second is left.
  EXPECT_EQ(at59.seconds_left, 1u);
  auto at60 = totp_code(params, 60);
  // On a boundary the new code has its whole period ahead: 60 mod 30 is 0, which gives 30 and not
  // 0.
  EXPECT_EQ(at60.seconds_left, 30u);
  EXPECT_NE(at60.code, at59.code) << "the counter moved from 1 to 2";
  EXPECT_EQ(totp_code(params, -5).seconds_left, 30u) << "before 1970 counts as 0";
  params.digits = 8;
  EXPECT_EQ(totp_code(params, 1111111109).code, "07081804") << "leading zero kept";
  EXPECT_EQ(totp_code_to_json(totp_code(params, 59)), R"({"code":"94287082","secondsLeft":1,"period":30})");
}

TEST(TotpSecret, SpellingsOfOneSeedDecodeAlike) {
  // Sixteen characters are 80 bits, so ten bytes; the other spellings are held against them.
  const std::string plain = text_of(*decode_totp_secret("JBFHX9CSUMMI2IFV"));
  // Covers lower case, grouping by spaces or hyphens, and padding. The last spelling has U+3000,
  // U+00A0 and a line feed, so white space means more than the ASCII kind.
  for (const char* spelling : {"jbswy3dpehpk3pxp", "JBSW Y3DP EHPK 3PXP", "JBSW-Y3DP-EHPK-3PXP",
                               "JBFHX9CSUMMI2IFV====", "\u3000JBSWY3DP\u00a0EHPK3PXP\n"}) {
    SCOPED_TRACE(spelling);
    auto decoded = decode_totp_secret(spelling);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(text_of(*decoded), plain);
  }
  // Bits that do not fill a byte are dropped: ten characters are 50 bits, which give six bytes and
  // two spare bits. "MY" has 10 bits, so one byte and again two spare.
  EXPECT_EQ(text_of(*decode_totp_secret("MZXW6YTBOI")), "foobar");
  EXPECT_EQ(text_of(*decode_totp_secret("MZXW6YTB")), "fooba");
  EXPECT_EQ(text_of(*decode_totp_secret("MY")), "f");
  // The first two have nothing left after the dropped characters, and "A" has only 5 bits, less
  // than a byte. The rest contain something outside the Base32 alphabet, which is A to Z and 2 to
  // 7; such characters are refused, not skipped.
  for (const char* bad :
       {"", "  -= ", "A", "JBSWY3DP0", "JBSWY3DP1", "JBSWY3DP8", "JBSWY3DP9", "JBSWY3DP\xc3\xa9", "JBSW!"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(decode_totp_secret(bad));
  }
}

TEST(TotpSeed, UriGrammar) {
  // The defaults are what a seed gets when it does not name a value, so most rows state only the
  // label parts. A non-empty issuer parameter beats the label's prefix, and an empty one leaves
  // the prefix in force. A plus stays a plus in the label but is a space in a query value:
  // "a+b%2Bc" becomes "a b+c". Names and the algorithm are matched in any case, and a bad secret
  // after a good one spoils the URI.
  struct Case {
    const char* seed;
    bool ok;
    std::optional<std::string> issuer, account;
    std::uint32_t digits = 6;
    std::uint64_t period = 30;
    TotpAlgorithm algorithm = TotpAlgorithm::Sha1;
  } cases[] = {
      {"otpauth://totp/Corp%20One:me?secret=JBFHX9CSUMMI2IFV", true, "Corp One", "me"},
      {"OTPAUTH://TOTP/Corp%20One:Me?SECRET=JBFHX9CSUMMI2IFV&Issuer=Other", true, "Other", "Me"},
      {"otpauth://totp/Corp%20One:me?secret=JBFHX9CSUMMI2IFV&issuer=", true, "Corp One", "me"},
      {"otpauth://totp/me?secret=JBFHX9CSUMMI2IFV", true, std::nullopt, "me"},
      {"otpauth://totp/Corp:?secret=JBFHX9CSUMMI2IFV", true, "Corp", std::nullopt},
      {"otpauth://totp/a+b:c?secret=JBFHX9CSUMMI2IFV&issuer=a+b%2Bc", true, "a b+c", "c"},
      {"otpauth://totp/A+B?secret=JBFHX9CSUMMI2IFV", true, std::nullopt, "A+B"},
      {"otpauth://totp/x%2?secret=JBFHX9CSUMMI2IFV", true, std::nullopt, "x%2"},
      {"otpauth://totp/x%zz%?secret=JBFHX9CSUMMI2IFV", true, std::nullopt, "x%zz%"},
      {"otpauth://totp/?secret=JBFHX9CSUMMI2IFV&&digits=%2B8&period=060&algorithm=sha-512", true,
       std::nullopt, std::nullopt, 8, 60, TotpAlgorithm::Sha512},
      {"otpauth://totp/x?algorithm=Sha256&secret=JBFHX9CSUMMI2IFV&unknown=zz", true, std::nullopt, "x", 6, 30,
       TotpAlgorithm::Sha256},
      {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&digits=7", false},
      // A "+" in a value is a space before the number is read, so only an encoded plus may lead it.
      {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&digits=+8", false},
      {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&digits=", false},
      {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&digits", false},
      {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&digits=+", false},
      {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&digits=4294967302", false},
      {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&period=0", false},
      {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&period=3601", false},
      {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&period=-30", false},
      {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&algorithm=MD5", false},
      {"otpauth://hotp/x?secret=JBFHX9CSUMMI2IFV", false},
      {"otpauth://totp", false},
      {"otpauth://totp/x", false},
      {"otpauth://totp/x?issuer=Corp", false},
      {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&secret=not base32!", false},
      {"otpauth://totp/x?secret=not&secret=JBFHX9CSUMMI2IFV", true, std::nullopt, "x"},
      {"  JBFHX9CSUMMI2IFV  ", true, std::nullopt, std::nullopt},
      {"otpauth:/", false},
      {"", false},
      {"   ", false},
  };
  // Some numbers in the rows sit on an edge. 4294967302 is 2^32 + 6, so a parser that cut it to 32
  // bits would see the valid 6. Periods 0 and 3601 are just outside the range, and "060" is read
  // as decimal 60, not as octal.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    auto p = parse_totp(c.seed);
    ASSERT_EQ(p.has_value(), c.ok);
    // A refused seed has no parameters to compare.
    if (!p) continue;
    EXPECT_EQ(p->issuer, c.issuer);
    EXPECT_EQ(p->account, c.account);
    EXPECT_EQ(p->digits, c.digits);
    EXPECT_EQ(p->period, c.period);
    EXPECT_EQ(p->algorithm, c.algorithm);
    // Only shows that some key came out; its bytes are compared in the decoder test.
    EXPECT_FALSE(p->secret.empty());
  }
}

TEST(TotpSeed, PercentDecodeAndCheckReply) {
  EXPECT_EQ(percent_decode("a%20b%2Bc%2bd"), "a b+c+d");
  EXPECT_EQ(percent_decode("100%"), "100%");
  // An escape cut off by the end of the text is copied as it stands, without reading past the end.
  EXPECT_EQ(percent_decode("%4"), "%4");
  // The byte FF cannot occur in UTF-8, so it turns into U+FFFD (EF BF BD), while C3 A9 is a valid
  // pair and stays.
  EXPECT_EQ(percent_decode("%ff%C3%A9"), "\xef\xbf\xbd\xc3\xa9");
  EXPECT_EQ(totp_check_to_json(parse_totp("otpauth://totp/Corp:me?secret=JBFHX9CSUMMI2IFV&digits=8")),
            R"({"ok":true,"issuer":"Corp","account":"me","digits":8,"period":30})");
  EXPECT_EQ(totp_check_to_json(parse_totp("JBFHX9CSUMMI2IFV")),
            R"({"ok":true,"issuer":null,"account":null,"digits":6,"period":30})");
  // The space is dropped but "0" is not Base32, so the seed is refused and each detail is null,
  // digits and period included.
  EXPECT_EQ(totp_check_to_json(parse_totp("nope 0")),
            R"({"ok":false,"issuer":null,"account":null,"digits":null,"period":null})");
}

}  // namespace
}  // namespace vesk::lockbox

namespace vesk::lockbox {
namespace {

using nlohmann::json;

// Runs codes through the command layer with a random lockbox key already in place. No record is
// stored and no password is derived, so these tests depend only on the key held in memory.
class VaultTotp : public ::testing::Test {
 protected:
  void SetUp() override {
    isolated_.emplace(home.path());
    util::SecureBytes key(32);
    randombytes_buf(key.data(), key.size());
    auto vault = vesk::testing::vault(t->state()).lock();
    vault->key = key;
    vault->auto_lock.reset();  // the clock jumps across decades here
  }
  // Stores the entry through the app's own command and returns its new id. The kind can be changed
  // to store something that is not a secret.
  std::string add_secret(const json& data, const std::string& kind = "secret") {
    return t->call("item_create", {{"input", {{"kind", kind}, {"title", "Entry"}, {"data", data}}}}).json()["id"];
  }
  // The clock is set to an absolute time and stays there after the call, so a later call may also
  // go back in time.
  vesk::testing::CallResult code(const std::string& id, std::int64_t at_ms) {
    t->fake.clock.set_ms(at_ms);
    return t->call("vault_totp", {{"id", id}});
  }

  // Members are destroyed in reverse order, so the directory outlives both the app and the
  // isolation that use it.
  vesk::testing::TempDir home;
  std::unique_ptr<vesk::testing::TestApp> t = std::make_unique<vesk::testing::TestApp>();
  // Last, so it is dropped first and nothing set up after it outlives its restore.
  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
};

// RFC 6238 appendix B again, through stored entries and the command's clock.
TEST_F(VaultTotp, CodesOfStoredSeedsAtAFixedClock) {
  // Times are in milliseconds and cut down to seconds: 59'999 is still second 59, with 1 second
  // left. 1234567890 is a multiple of 30, so 30 are left; 2000000000 mod 30 is 20, so 10 are left.
  // With a period of 60, second 60 has counter 1, the same as second 59 with a period of 30, hence
  // the same code.
  const struct {
    const char* seed;
    std::int64_t at_ms;
    const char* reply;
  } cases[] = {
      {"GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ", 59'000, R"({"code":"287082","secondsLeft":1,"period":30})"},
      {"gezd gnbv gy3t qojq gezd gnbv gy3t qojq", 59'999, R"({"code":"287082","secondsLeft":1,"period":30})"},
      {"otpauth://totp/x?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&digits=8", 1'111'111'109'000,
       R"({"code":"07081804","secondsLeft":1,"period":30})"},
      {"otpauth://totp/x?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA&digits=8&algorithm=SHA256",
       1'234'567'890'000, R"({"code":"91819424","secondsLeft":30,"period":30})"},
      {"otpauth://totp/x?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"
       "GEZDGNBVGY3TQOJQGEZDGNA&digits=8&algorithm=sha-512",
       2'000'000'000'000, R"({"code":"38618901","secondsLeft":10,"period":30})"},
      {"otpauth://totp/x?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&period=60", 60'000,
       R"({"code":"287082","secondsLeft":60,"period":60})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    auto reply = code(add_secret({{"totp", c.seed}}), c.at_ms);
    ASSERT_TRUE(reply.ok) << reply.body;
    // Compares the raw text, so the order of the keys and the code being a string, with its
    // leading zero, are fixed too.
    EXPECT_EQ(reply.body, c.reply);
  }
}

TEST_F(VaultTotp, EntriesWithoutSeedsAndUnreadableSeeds) {
  // No seed is a normal answer, null, and not an error. That covers a missing key, a value of only
  // white space, a number, and data that is not even an object.
  for (const json& data : {json{{"password", "x"}}, json{{"totp", "  \u3000"}}, json{{"totp", 5}}, json::array()}) {
    SCOPED_TRACE(data.dump());
    auto reply = code(add_secret(data), 59'000);
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.body, "null");
  }
  // A seed that is there but unusable must give an error, or the user would take the entry for one
  // without 2FA.
  for (const char* seed : {"otpauth://hotp/x?secret=JBFHX9CSUMMI2IFV", "JBSWY3DP1", "otpauth://totp/x?digits=8"}) {
    SCOPED_TRACE(seed);
    EXPECT_EQ(code(add_secret({{"totp", seed}}), 59'000).error(), "This entry's 2FA seed can't be read.");
  }
  // A note is not a secret even when its data has a "totp" key, so its id is answered like an
  // unknown one.
  const std::string note = add_secret({{"totp", "JBFHX9CSUMMI2IFV"}}, "note");
  EXPECT_EQ(code(note, 59'000).error(), "That secret no longer exists.");
  EXPECT_EQ(code("0123456789abcdef0123456789abcdef", 59'000).error(), "That secret no longer exists.");
  const std::string id = add_secret({{"totp", "JBFHX9CSUMMI2IFV"}});
  // Dropping the key by hand locks the lockbox. The guard is a temporary that ends with this
  // statement, so the next call can take the mutex.
  vesk::testing::vault(t->state()).lock()->key.reset();
  EXPECT_EQ(code(id, 59'000).error(), "The lockbox is locked.");
}

// The code widget polls every second: that is no use, so the lockbox still locks on time, while a
// reveal (a use) restarts the idle period.
TEST_F(VaultTotp, APolledCodeNeverKeepsTheLockboxOpen) {
  const std::string id = add_secret({{"totp", "JBFHX9CSUMMI2IFV"}});
  t->fake.clock.set_ms(1'750'000'000'000);
  {
    // The guard must be gone before the polling starts, since vault_totp takes this mutex itself.
    auto vault = vesk::testing::vault(t->state()).lock();
    vault->auto_lock = std::chrono::seconds(60);
    vault->last_use = t->fake.clock.now();
  }
  // The last poll comes at exactly 60 seconds, which is not yet past the limit, so it must still
  // succeed.
  for (int second = 1; second <= 60; ++second) {
    t->fake.clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(t->call("vault_totp", {{"id", id}}).ok) << "at " << second << " s";
  }
  EXPECT_EQ(t->call("vault_status").json()["remainingMs"], 0) << "sixty polls left no time on the clock";
  // 61 seconds without a use are more than the limit of 60.
  t->fake.clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(t->call("vault_totp", {{"id", id}}).error(), "The lockbox is locked.");
  EXPECT_FALSE(vesk::testing::vault(t->state()).lock()->key);

  // The idle lock has dropped the key, so one is put back by hand. last_use has to be renewed with
  // it, or the seconds already idle would lock the lockbox at the next command.
  vesk::testing::vault(t->state()).lock()->key = util::SecureBytes(32);
  {
    auto vault = vesk::testing::vault(t->state()).lock();
    vault->last_use = t->fake.clock.now();
  }
  // A different key: the entry no longer opens, but the reveal still took the key for a use.
  t->fake.clock.advance(std::chrono::seconds(50));
  (void)t->call("vault_reveal", {{"id", id}});
  // Now 100 seconds have passed since last_use was set by hand but only 50 since the reveal.
  t->fake.clock.advance(std::chrono::seconds(50));
  EXPECT_TRUE(vesk::testing::vault(t->state()).lock()->key) << "the reveal restarted the idle period";
  // The complaint is about opening the entry and not about a locked lockbox, so the key was still
  // held when this command ran.
  EXPECT_EQ(t->call("vault_totp", {{"id", id}}).error(), "This secret could not be opened.");
}

// Uses an app without a master password or key: the check works on the given text alone.
TEST(TotpCheckCommand, AnswersWithoutTheLockbox) {
  vesk::testing::TestApp t;
  auto ok =
      t.call("vault_totp_check", {{"secret", "otpauth://totp/Corp:me?secret=JBFHX9CSUMMI2IFV&period=60"}});
  EXPECT_EQ(ok.body, R"({"ok":true,"issuer":"Corp","account":"me","digits":6,"period":60})");
  // An unusable seed is a regular reply with "ok" false; only a missing argument makes the command
  // itself fail.
  auto bad = t.call("vault_totp_check", {{"secret", "otpauth://hotp/x?secret=JBFHX9CSUMMI2IFV"}});
  EXPECT_EQ(bad.body, R"({"ok":false,"issuer":null,"account":null,"digits":null,"period":null})");
  EXPECT_EQ(t.call("vault_totp_check").error(),
            "invalid args `secret` for command `vault_totp_check`: command vault_totp_check missing required "
            "key secret");
}

}  // namespace
}  // namespace vesk::lockbox
