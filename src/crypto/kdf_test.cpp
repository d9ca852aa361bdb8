/*
 * Checks key derivation against fixed vectors, then its refusals, then the JSON form of the
 * parameters. The first test calls the Argon2 library directly; the DeriveKey tests go through
 * derive_key and compare with output from a separate tool. Table-driven cases carry a
 * SCOPED_TRACE, so a failure names the input that caused it.
 */
#include "crypto/kdf.hpp"

#include <argon2.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "crypto/test_hex.hpp"

namespace vesk::crypto {
namespace {

using testing::to_hex;

// RFC 9106 section 5.3: Argon2id with a secret and associated data, which derive_key never
// passes, so the library is called directly to prove it is the right Argon2id.
TEST(Argon2id, LibraryGivesTheRfc9106Vector) {
  // The four inputs are constant bytes of the lengths the published vector prescribes: 32, 16, 8
  // and 12. Changing a length changes the tag as much as changing a value does.
  std::vector<std::uint8_t> password(32, 0x01), salt(16, 0x02), secret(8, 0x03), ad(12, 0x04), out(32);
  argon2_context ctx{};
  ctx.out = out.data();
  ctx.outlen = 32;
  ctx.pwd = password.data();
  ctx.pwdlen = 32;
  ctx.salt = salt.data();
  ctx.saltlen = 16;
  ctx.secret = secret.data();
  ctx.secretlen = 8;
  ctx.ad = ad.data();
  ctx.adlen = 12;
  ctx.t_cost = 3;
  // 32 KiB for 4 lanes is exactly the minimum of 8 KiB per lane.
  ctx.m_cost = 32;
  ctx.lanes = 4;
  ctx.threads = 4;
  ctx.version = ARGON2_VERSION_13;
  ASSERT_EQ(argon2_ctx(&ctx, Argon2_id), ARGON2_OK);
  EXPECT_EQ(to_hex(out), "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659");
}

// Made once with Debian's argon2 tool: printf '%s' PASSWORD | argon2 SALT -id -t T -k M -p P -l 32 -r
TEST(DeriveKey, MatchesTheArgon2Tool) {
  // The cases vary salt length, passes and lanes together. The third password is "pässwörd"
  // spelled out as UTF-8 bytes, so the result does not hang on the source file's encoding, and the
  // last case pins the master password's own cost.
  struct Case {
    std::string password, salt;
    KdfParams params;
    const char* hex;
  } cases[] = {
      {"correct horse battery",
       "saltsalt",
       {8, 1, 1},
       "910774f0ce60e42d7ba2daacea4cd080ad18b910f69e233b79ebd640ac30a23e"},
      {"correct horse battery",
       "somesaltvalue123",
       {64, 2, 2},
       "45464bf0263aba6eaea15f9d2825ab4719027b158aedfe1c055a2674bbb5b790"},
      {"p\xc3\xa4ssw\xc3\xb6rd",
       "0123456789abcdef",
       {256, 3, 4},
       "9c7eb5b4293265d92fe9fc5f0a8a0902f893a08b3f9635d721a24c9c43ecfe1e"},
      {"x", "MASTERsaltsalt16", kMasterKdf,
       "981280807bcd2dc7e564795f242ec6ad03b5cabd321599e24dcc9e0a5f799966"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.salt);
    auto key = derive_key(as_bytes(c.password), as_bytes(c.salt), c.params);
    ASSERT_TRUE(key) << key.error().text();
    EXPECT_EQ(to_hex(key->span()), c.hex);
    // A second run with the same input must give the same key, whatever number of threads the
    // lanes are shared among.
    auto again = derive_key(as_bytes(c.password), as_bytes(c.salt), c.params);
    EXPECT_TRUE(again && *again == *key);
  }
}

// Several cases break more than one rule, and the expected cause shows which check comes first.
// {8, 0, 0} passes the memory check because 8 * 0 is 0, then fails on time before threads. {8, 1,
// 2} needs 16 KiB, and is refused for memory even with a 7-byte salt. The 2^24 lanes case asks for
// the largest memory so that the memory check, which wants 2^27, lets it through.
TEST(DeriveKey, RefusesParametersInItsOwnOrder) {
  const std::string salt8 = "12345678", salt7 = "1234567";
  struct Case {
    KdfParams params;
    std::string salt;
    const char* cause;
  } cases[] = {
      {{7, 1, 1}, salt8, "memory cost is too small"},
      {{8, 1, 2}, salt8, "memory cost is too small"},
      // The parameter checks come before the hash's own salt check.
      {{8, 1, 2}, salt7, "memory cost is too small"},
      {{8, 0, 0}, salt8, "time cost is too small"},
      {{8, 1, 0}, salt8, "not enough threads"},
      {{0xFFFFFFFF, 1, 1u << 24}, salt8, "too many threads"},
      {{8, 1, 1}, salt7, "salt is too short"},
      {{8, 1, 1}, "", "salt is too short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kdf_params_to_json(c.params) + " salt " + c.salt);
    auto key = derive_key(as_bytes("password"), as_bytes(c.salt), c.params);
    ASSERT_FALSE(key);
    // Callers see a plain message error, with the cause after the fixed prefix.
    EXPECT_EQ(key.error().kind(), ErrorKind::Message);
    EXPECT_EQ(key.error().text(), std::string("Key setup failed: ") + c.cause);
  }
}

TEST(DeriveKey, EmptyPasswordAndManyLanesWork) {
  // 64 lanes with 512 KiB sit exactly on the memory minimum. The lane count may exceed the
  // machine's processors, since derive_key caps threads but not lanes.
  auto key = derive_key({}, as_bytes("saltsalt"), {8 * 64, 1, 64});
  ASSERT_TRUE(key) << key.error().text();
  EXPECT_EQ(key->size(), 32u);
}

// The text is compared whole, so key order and the lack of spaces are part of the contract. The
// second case puts the largest u32 and a zero through the writer, which applies no limits of its
// own.
TEST(KdfParamsJson, WritesCompactInDeclarationOrder) {
  EXPECT_EQ(kdf_params_to_json(kMasterKdf), R"({"m":65536,"t":3,"p":1})");
  EXPECT_EQ(kdf_params_to_json({4294967295u, 0, 7}), R"({"m":4294967295,"t":0,"p":7})");
}

// All forms must give the same parameters: keys in either order, the positional array, and an
// object with surrounding spaces and unknown members, one of them nested.
TEST(KdfParamsJson, ReadsEveryAcceptedForm) {
  const char* forms[] = {
      R"({"m":65536,"t":3,"p":1})",
      R"({"p":1,"t":3,"m":65536})",
      R"([65536,3,1])",
      R"( {"m":65536,"x":{"deep":[1,2]},"t":3,"p":1,"y":null} )",
  };
  for (const char* text : forms) {
    SCOPED_TRACE(text);
    auto params = read_kdf_params_text(text);
    ASSERT_TRUE(params) << params.error();
    EXPECT_EQ(*params, kMasterKdf);
  }
}

// Numbers must be unsigned integers that fit 32 bits: 4294967296 is one too many, and 3.0 is
// refused although its value is whole. Only a part of each message is compared, which leaves the
// rest of its wording free.
TEST(KdfParamsJson, RefusalsCarryTheReadersReason) {
  struct Case {
    const char* text;
    const char* reason;  // a part of the reader's description
  } cases[] = {
      {R"({"m":65536,"t":3})", "missing field `p`"},
      {R"({"m":65536,"t":3,"p":1,"p":2})", "duplicate field `p`"},
      {R"({"m":65536,"t":3,"p":-1})", "expected u32"},
      {R"({"m":4294967296,"t":3,"p":1})", "expected u32"},
      {R"({"m":65536,"t":3.0,"p":1})", "expected u32"},
      {R"({"m":"65536","t":3,"p":1})", "expected u32"},
      {R"([65536,3])", "invalid length 2"},
      {R"([65536,3,1,0])", "invalid length 4"},
      {R"({"m":65536,"t":3,"p":1} x)", ""},
      {R"("m")", "expected struct KdfParams"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto params = read_kdf_params_text(c.text);
    ASSERT_FALSE(params);
    EXPECT_NE(params.error().find(c.reason), std::string::npos) << params.error();
  }
}

}  // namespace
}  // namespace vesk::crypto
