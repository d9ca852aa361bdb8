/*
 * Encrypts and authenticates small secrets with libsodium's XChaCha20-Poly1305. seal draws a nonce
 * and writes it in front of the ciphertext, and open_sealed reads it back from there, so a blob
 * needs only the key and the same associated data to open. Both make sure libsodium is initialised
 * before using it.
 */
#include "crypto/seal.hpp"

#include <sodium.h>

namespace vesk::crypto {
namespace {

constexpr std::size_t kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;  // 24
constexpr std::size_t kTag = crypto_aead_xchacha20poly1305_ietf_ABYTES;       // 16
// The cipher's 32-bit counter covers 2^32 blocks of 64 bytes, and one block goes to the Poly1305
// key: 2^38 - 64 bytes.
constexpr std::uint64_t kMaxPlain = (std::uint64_t{1} << 38) - 64;

}  // namespace

Result<std::vector<std::uint8_t>> seal(Bytes key, Bytes associated_data, Bytes plaintext) {
  util::ensure_sodium();
  if (key.size() != crypto_aead_xchacha20poly1305_ietf_KEYBYTES || plaintext.size() >= kMaxPlain)
    return fail_message("Could not seal the secret.");
  // A 6-byte plaintext gives 24 + 6 + 16 = 46 bytes.
  std::vector<std::uint8_t> blob(kNonce + plaintext.size() + kTag);
  // A nonce must not repeat under one key; 24 random bytes make that negligible without keeping a
  // counter.
  randombytes_buf(blob.data(), kNonce);
  unsigned long long written = 0;
  const int rc = crypto_aead_xchacha20poly1305_ietf_encrypt(
      blob.data() + kNonce, &written, plaintext.data(), plaintext.size(), associated_data.data(),
      associated_data.size(), nullptr, blob.data(), key.data());
  if (rc != 0 || written != plaintext.size() + kTag) {
    util::wipe(blob.data(), blob.size());
    return fail_message("Could not seal the secret.");
  }
  return blob;
}

Result<util::SecureBytes> open_sealed(Bytes key, Bytes associated_data, Bytes blob) {
  util::ensure_sodium();
  if (blob.size() < kNonce) return fail_message("This secret is damaged.");
  const std::size_t rest = blob.size() - kNonce;
  // The tag test must precede the subtraction: with fewer than 16 bytes left, `rest - kTag` would
  // wrap to a huge size.
  if (key.size() != crypto_aead_xchacha20poly1305_ietf_KEYBYTES || rest < kTag || rest - kTag >= kMaxPlain)
    return fail_message("This secret could not be opened.");
  util::SecureBytes plain(rest - kTag);
  unsigned long long read = 0;
  // libsodium checks the tag in constant time before it decrypts anything.
  const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
      plain.data(), &read, nullptr, blob.data() + kNonce, rest, associated_data.data(),
      associated_data.size(), blob.data(), key.data());
  if (rc != 0) return fail_message("This secret could not be opened.");
  return plain;
}

}  // namespace vesk::crypto
