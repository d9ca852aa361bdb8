#pragma once
// Making and storing the records of a new master password.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "crypto/kdf.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
class Db;
}

namespace vesk::lockbox {

struct NewKeyMaterial {
  util::SecureBytes salt;  // 16 fresh random bytes
  std::vector<std::uint8_t> check;
  util::SecureBytes kek;  // wiped when dropped
  crypto::KdfParams kdf;
};

// The parameters new master passwords get: kMasterKdf, unless a test has lowered them.
crypto::KdfParams master_kdf_params();
// Tests only: cheaper parameters for new master passwords; none restores kMasterKdf.
void set_master_kdf_params_for_tests(std::optional<crypto::KdfParams> params);

// "Use at least 8 characters for the master password." below 8 Unicode scalar values (not
// trimmed); else a fresh salt, the KEK derived from it and the sealed check phrase. Holds no lock.
[[nodiscard]] Result<NewKeyMaterial> new_key_material(std::string_view password);

// Writes salt, kdf, check, the DEK sealed under the KEK and the ADK (or deletes "app.adk" without
// one) in one transaction; on failure the records stay exactly as they were. The caller holds the
// db mutex.
[[nodiscard]] Status store_vault_keys(core::Db& db, const NewKeyMaterial& material,
                                      const util::SecureBytes& dek, const util::SecureBytes* adk);

}  // namespace vesk::lockbox
