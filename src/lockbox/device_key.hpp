#pragma once
// The remembered device key's text form: standard Base64 (with "=" padding) of the 32-byte key.

#include <optional>
#include <string_view>

#include "util/secure_bytes.hpp"

namespace vesk::lockbox {

// The 44-character text of a key.
util::SecureString encode_device_key(const util::SecureBytes& key);

// The key; none unless the text is strict padded Base64 (nothing else, not even a line feed) of
// exactly 32 bytes. Every buffer it used is wiped.
std::optional<util::SecureBytes> decode_device_key(std::string_view text);

}  // namespace vesk::lockbox
