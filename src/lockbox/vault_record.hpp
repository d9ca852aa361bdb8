#pragma once
// The stored master-password records and the keys a correct password opens.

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

struct VaultRecord {
  std::vector<std::uint8_t> salt;                // "vault.salt"
  std::vector<std::uint8_t> check;               // "vault.check"
  std::optional<std::vector<std::uint8_t>> dek;  // "vault.dek"; absent in old records
  std::optional<std::vector<std::uint8_t>> adk;  // "app.adk"
  crypto::KdfParams kdf;                                 // "vault.kdf"
};

// What a correct master password opens. Every key wipes itself when dropped.
struct UnlockedKeys {
  std::optional<util::SecureBytes> adk;
  util::SecureBytes kek;
  util::SecureBytes dek;
};

// Whether "vault.salt" exists; a database error is returned. The caller holds the db mutex.
[[nodiscard]] Result<bool> vault_initialized(core::Db& db);

// None unless "vault.salt", "vault.kdf" and "vault.check" all exist. A "vault.kdf" that does not
// read as KdfParams, or asks for more than kdf_affordable allows, is the Json kind. The caller holds the db
// mutex.
[[nodiscard]] Result<std::optional<VaultRecord>> load_vault_record(core::Db& db);

// Derives the KEK (no mutex may be held) and opens the records: "That isn't the master password."
// when the check does not open; a "vault.dek" or "app.adk" that does not open passes its own
// error; an opened key that is not 32 bytes gives "A stored key is damaged.". Without "vault.dek"
// the KEK itself is the lockbox key. Nothing is left unwiped on failure.
[[nodiscard]] Result<UnlockedKeys> unlock_vault_record(const VaultRecord& record, std::string_view password);

// Overwrites every key held with zeros.
void wipe_unlocked_keys(UnlockedKeys& keys);

}  // namespace vesk::lockbox
