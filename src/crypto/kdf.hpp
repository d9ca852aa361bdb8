#pragma once
// Argon2id key derivation and its cost parameters.

#include <cstdint>
#include <expected>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "crypto/seal.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::crypto {

struct KdfParams {
  std::uint32_t m = 0;  // memory, KiB
  std::uint32_t t = 0;  // passes
  std::uint32_t p = 0;  // lanes
  bool operator==(const KdfParams&) const = default;
};

// The master password's parameters: 64 MiB, 3 passes, 1 lane.
inline constexpr KdfParams kMasterKdf{65536, 3, 1};

// Highest cost any stored parameters may ask for (a backup header, a restored lockbox record), so
// a file from outside cannot make every unlock hang or run out of memory.
inline constexpr std::uint32_t kMaxKdfMemoryKib = 1u << 20;  // 1 GiB
inline constexpr std::uint32_t kMaxKdfPasses = 16;
inline constexpr std::uint32_t kMaxKdfLanes = 16;
constexpr bool kdf_affordable(const KdfParams& k) {
  return k.m <= kMaxKdfMemoryKib && k.t <= kMaxKdfPasses && k.p <= kMaxKdfLanes;
}

// A 32-byte key; "Key setup failed: " + cause when the parameters, salt or password are refused.
[[nodiscard]] Result<util::SecureBytes> derive_key(Bytes password, Bytes salt, const KdfParams& params);

// {"m":..,"t":..,"p":..}
std::string kdf_params_to_json(const KdfParams& params);
// Object (any key order, other keys skipped, no duplicates) or an array of exactly three numbers.
// The error is the reader's description (callers wrap it as AppError::json).
std::expected<KdfParams, std::string> read_kdf_params(const nlohmann::json& value);
std::expected<KdfParams, std::string> read_kdf_params_text(std::string_view text);

}  // namespace vesk::crypto
