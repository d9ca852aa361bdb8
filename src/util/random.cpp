/*
 * Draws bytes through libsodium, which both functions initialise before their first draw.
 */
#include "util/random.hpp"

#include <sodium.h>

namespace vesk::util {

SecureBytes random_bytes(std::size_t count) {
  ensure_sodium();
  SecureBytes out(count);
  randombytes_buf(out.data(), out.size());
  return out;
}

std::string new_id() {
  ensure_sodium();
  std::uint8_t bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  // Sets the version and variant bits and keeps the rest random: 0xFF becomes 0x4F here and 0xBF
  // in byte 8.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(32, '0');
  for (int i = 0; i < 16; ++i) {
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 0x0F];
  }
  return out;
}

}  // namespace vesk::util
