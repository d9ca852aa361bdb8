#pragma once
// Sealed blobs: a 24-byte random nonce, then the XChaCha20-Poly1305 ciphertext with its 16-byte
// tag, under a 32-byte key and associated data that is authenticated but not stored.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::crypto {

using Bytes = std::span<const std::uint8_t>;

inline Bytes as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The blob, 40 bytes longer than the plaintext; "Could not seal the secret." on failure.
[[nodiscard]] Result<std::vector<std::uint8_t>> seal(Bytes key, Bytes associated_data, Bytes plaintext);

// The plaintext, which the caller owns (and which wipes itself). "This secret is damaged." below
// 24 bytes; "This secret could not be opened." for a short blob, a wrong key or associated data,
// or any changed byte.
[[nodiscard]] Result<util::SecureBytes> open_sealed(Bytes key, Bytes associated_data, Bytes blob);

}  // namespace vesk::crypto
