#pragma once
// Verification of minisign signatures: the public-key and signature files as minisign writes
// them, the prehashed "ED" form (Ed25519 over the BLAKE2b-512 of the file) and the plain "Ed"
// form, the key id, and the global signature over the signature and its trusted comment.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace vesk::desktop {

struct MinisignKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
};

// The key of a public-key file (an untrusted comment line, then the Base64 key line); also takes
// the key line alone. Fails with "The update key is damaged.".
[[nodiscard]] Result<MinisignKey> read_minisign_key(std::string_view file_text);

// Checks `content` against the text of a ".minisig" file and gives its trusted comment, which only
// the key's holder can have written. Fails with "The update's signature is damaged." when the file
// can't be read, "The update was signed with another key." when the key ids differ, and "The
// update's signature doesn't match." when either signature fails.
[[nodiscard]] Result<std::string> verify_minisign(const MinisignKey& key, std::string_view signature_file,
                                                  std::string_view content);

// The trusted comment alone, checked by the global signature (no content needed); the same failures.
[[nodiscard]] Result<std::string> minisign_trusted_comment(const MinisignKey& key, std::string_view signature_file);

}  // namespace vesk::desktop
