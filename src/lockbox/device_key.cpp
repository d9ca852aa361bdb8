#include "lockbox/device_key.hpp"

#include <sodium.h>

#include <string>

namespace vesk::lockbox {

util::SecureString encode_device_key(const util::SecureBytes& key) {
  util::ensure_sodium();
  const std::size_t len = sodium_base64_encoded_len(key.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string text(len, '\0');
  sodium_bin2base64(text.data(), len, key.data(), key.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(len - 1);  // drop the terminator
  return util::SecureString(std::move(text));
}

std::optional<util::SecureBytes> decode_device_key(std::string_view text) {
  util::ensure_sodium();
  util::SecureBytes bin(text.size() / 4 * 3 + 3);
  std::size_t bin_len = 0;
  // No ignore set and no end pointer: any character outside the alphabet or a missing pad fails.
  const int rc = sodium_base642bin(bin.data(), bin.size(), text.data(), text.size(), nullptr, &bin_len,
                                   nullptr, sodium_base64_VARIANT_ORIGINAL);
  if (rc != 0 || bin_len != 32) return std::nullopt;
  return util::SecureBytes(bin.data(), 32);
}

}  // namespace vesk::lockbox
