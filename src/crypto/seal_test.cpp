/*
 * Checks the sealed blob format in both directions: a published vector is opened, and a fresh seal
 * is compared with a direct libsodium call. The remaining tests cover empty plaintext, nonce
 * freshness, and the exact messages for damaged blobs, wrong keys and wrong associated data. Since
 * seal picks its own nonce, its output cannot be compared with a fixed text.
 */
#include "crypto/seal.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include "crypto/test_hex.hpp"
#include "util/random.hpp"

namespace vesk::crypto {
namespace {

using testing::from_hex;
using testing::to_hex;

// draft-irtf-cfrg-xchacha-03, appendix A.3.1 (AEAD_XChaCha20_Poly1305).
constexpr std::string_view kKey = "808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f";
// The vector comes as separate hex pieces, while open_sealed wants one blob; the first test joins
// them.
constexpr std::string_view kNonce = "404142434445464748494a4b4c4d4e4f5051525354555657";
constexpr std::string_view kAd = "50515253c0c1c2c3c4c5c6c7";
constexpr std::string_view kPlain =
    "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen "
    "would be it.";
constexpr std::string_view kCipher =
    "bd6d179d3e83d43b9576579493c0e939572a1700252bfaccbed2902c21396cbb"
    "731c7f1b0b4aa6440bf3a82f4eda7e39ae64c6708c54c216cb96b72e1213b452"
    "2f8c9ba40db5d945b11b69b982c1bb9e3f3fac2bc369488f76b2383565d3fff9"
    "21f9664c97637da9768812f615c68b13b52e";
constexpr std::string_view kTag = "c0875924c1c7987947deafd8780acf49";

// Copies the bytes by length, so the comparison does not depend on a terminating zero.
std::string text_of(const util::SecureBytes& b) {
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// The order nonce, ciphertext, tag is the stored format. If it changed, blobs sealed earlier would
// no longer open, and this test would fail.
TEST(SealedBlob, OpensTheDraftVectorLaidOutAsNonceCiphertextTag) {
  const auto key = from_hex(kKey);
  auto blob = from_hex(kNonce);
  for (auto b : from_hex(std::string(kCipher) + std::string(kTag))) blob.push_back(b);
  auto opened = open_sealed(key, from_hex(kAd), blob);
  ASSERT_TRUE(opened) << opened.error().text();
  EXPECT_EQ(text_of(*opened), kPlain);
}

TEST(SealedBlob, SealWritesNonceThenCiphertextAndTag) {
  const auto key = from_hex(kKey);
  const auto ad = from_hex(kAd);
  auto blob = seal(key, ad, as_bytes(kPlain));
  ASSERT_TRUE(blob);
  // 40 is the fixed overhead, 24 bytes of nonce and 16 of tag.
  ASSERT_EQ(blob->size(), kPlain.size() + 40);
  // Re-encrypting under the blob's own nonce must give the blob's tail byte for byte.
  std::vector<std::uint8_t> expect(kPlain.size() + 16);
  unsigned long long len = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      expect.data(), &len, reinterpret_cast<const std::uint8_t*>(kPlain.data()), kPlain.size(), ad.data(),
      ad.size(), nullptr, blob->data(), key.data());
  // Skips the 24 nonce bytes, leaving ciphertext and tag to compare.
  EXPECT_EQ(to_hex({blob->data() + 24, blob->size() - 24}), to_hex(expect));
}

TEST(SealedBlob, EmptyPlaintextAndFreshNonces) {
  const auto key = util::random_bytes(32);
  auto empty = seal(key.span(), as_bytes("vesk.pin"), {});
  ASSERT_TRUE(empty);
  // With nothing to encrypt the blob is nonce and tag alone, yet it still authenticates the key
  // and the associated data, and it opens to an empty result rather than an error.
  EXPECT_EQ(empty->size(), 40u);
  auto opened = open_sealed(key.span(), as_bytes("vesk.pin"), *empty);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->empty());

  // Key, associated data and text are equal, so only the nonce can make the two blobs differ.
  // Equal blobs would mean a reused nonce and would reveal that two secrets are the same.
  auto a = seal(key.span(), as_bytes("ad"), as_bytes("same words"));
  auto b = seal(key.span(), as_bytes("ad"), as_bytes("same words"));
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(text_of(*open_sealed(key.span(), as_bytes("ad"), *a)), "same words");
  EXPECT_EQ(text_of(*open_sealed(key.span(), as_bytes("ad"), *b)), "same words");
}

TEST(SealedBlob, RefusalsGiveTheirExactSentences) {
  const auto key = util::random_bytes(32);
  const auto other_key = util::random_bytes(32);
  // Two ids of the same length stand for two items, so the refusal in the last case comes from the
  // id's content and not its size.
  const std::string id = "0123456789abcdef0123456789abcdef";
  const std::string other_id = "fedcba9876543210fedcba9876543210";
  auto blob = *seal(key.span(), as_bytes(id), as_bytes("secret"));
  auto flipped = blob;
  flipped[30] ^= 0x01;
  auto flipped_nonce = blob;
  // The nonce is not encrypted, but a change to it still makes the tag check fail.
  flipped_nonce[0] ^= 0x80;
  auto flipped_tag = blob;
  flipped_tag.back() ^= 0x01;

  // The sizes probe the borders. 23 bytes cannot hold a nonce and count as damaged. 24 and 39
  // leave 0 and 15 bytes for a 16-byte tag, so they are refused before decryption. 40 is the
  // smallest size that reaches the cipher, where the noise fails the tag check. The key is held by
  // pointer, so both keys must outlive the table.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> blob;
    const util::SecureBytes* key;
    std::string ad;
    const char* message;
  } cases[] = {
      {"23 bytes", std::vector<std::uint8_t>(23, 7), &key, id, "This secret is damaged."},
      {"empty", {}, &key, id, "This secret is damaged."},
      {"24 bytes", std::vector<std::uint8_t>(24, 7), &key, id, "This secret could not be opened."},
      {"39 bytes", std::vector<std::uint8_t>(39, 7), &key, id, "This secret could not be opened."},
      {"40 bytes of noise", std::vector<std::uint8_t>(40, 7), &key, id, "This secret could not be opened."},
      {"flipped ciphertext bit", flipped, &key, id, "This secret could not be opened."},
      {"flipped nonce bit", flipped_nonce, &key, id, "This secret could not be opened."},
      {"flipped tag bit", flipped_tag, &key, id, "This secret could not be opened."},
      {"wrong key", blob, &other_key, id, "This secret could not be opened."},
      {"another item's id", blob, &key, other_id, "This secret could not be opened."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto opened = open_sealed(c.key->span(), as_bytes(c.ad), c.blob);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind(), ErrorKind::Message);
    EXPECT_EQ(opened.error().text(), c.message);
  }
  // The unchanged blob still opens, which shows that the refusals above come from the alterations.
  EXPECT_EQ(text_of(*open_sealed(key.span(), as_bytes(id), blob)), "secret");
}

// One byte short of the required 32; seal refuses it before any encryption.
TEST(SealedBlob, KeyOfTheWrongSizeIsRefused) {
  const auto short_key = util::random_bytes(31);
  auto sealed = seal(short_key.span(), as_bytes("ad"), as_bytes("x"));
  ASSERT_FALSE(sealed);
  EXPECT_EQ(sealed.error().text(), "Could not seal the secret.");
}

}  // namespace
}  // namespace vesk::crypto
