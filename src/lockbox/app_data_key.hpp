#pragma once
// Making the app data key that seals items at rest, stored sealed under the master password's key.

#include "core/error.hpp"
#include "crypto/seal.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
class Db;
}

namespace vesk::lockbox {

// Draws a new 32-byte ADK and upserts "app.adk" (sealed under `kek`) and "app.adk.check" (the
// check phrase sealed under the ADK) in one transaction; on failure neither record changed. The
// caller holds the db mutex.
[[nodiscard]] Result<util::SecureBytes> create_app_data_key(core::Db& db, crypto::Bytes kek);

}  // namespace vesk::lockbox
