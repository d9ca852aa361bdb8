#pragma once
// PIN quick unlock: a record held in memory only that reopens, for the life of the process, the
// keys the master password opened. Five wrong PINs in a row remove it.

#include <optional>
#include <string_view>

#include "core/error.hpp"
#include "core/security_state.hpp"
#include "crypto/kdf.hpp"
#include "lockbox/security_status.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
struct AppState;
}
namespace vesk::platform {
class Clock;
}

namespace vesk::lockbox {

// The PIN key's fixed parameters: 19456 KiB, 2 passes, 1 lane.
inline constexpr crypto::KdfParams kPinKdf{19456, 2, 1};

// kPinKdf, unless a test has lowered it.
crypto::KdfParams pin_kdf_params();
// Tests only: cheaper parameters for the PIN key; none restores kPinKdf.
void set_pin_kdf_params_for_tests(std::optional<crypto::KdfParams> params);

// Argon2id over the PIN's bytes as received and the record's salt. derive_key's errors.
[[nodiscard]] Result<util::SecureBytes> pin_key(std::string_view pin, crypto::Bytes salt);

// Replaces any PIN record with one sealing the lockbox key (and the app data key when one is
// stored) under a key from `pin`. "Use 4 to 12 characters for the PIN." (counted in characters,
// tested before the password); the master-password errors. Unlocks and locks nothing. Holds the
// key-change mutex throughout.
[[nodiscard]] Result<core::SecurityStatus> pin_set(core::AppState& state, platform::Clock& clock,
                                             const util::SecureString& password,
                                             const util::SecureString& pin);

// Unlocks the app (and the lockbox when unlockLockbox is on) with the PIN. Every attempt raises the
// try count, a right PIN resets it. "Quick unlock isn't set up. Use your master password.";
// "That PIN isn't right. N tries left."; "Too many wrong PINs. Use your master password." (the
// record is dropped); "Quick unlock is damaged.". Derives with no state mutex held; holds the
// key-change mutex throughout.
[[nodiscard]] Result<core::SecurityStatus> app_unlock_pin(core::AppState& state, platform::Clock& clock,
                                                    const util::SecureString& pin);

// Drops the PIN record (none is fine). Holds the key-change mutex.
[[nodiscard]] Result<core::SecurityStatus> pin_clear(core::AppState& state, platform::Clock& clock);

}  // namespace vesk::lockbox
