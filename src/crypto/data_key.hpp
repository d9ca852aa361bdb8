#pragma once
// The app data key for at-rest sealing of items, as every reader and writer of items takes it.

#include <optional>

#include "core/error.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
class App;
}

namespace vesk::lockbox {

// The keys' owner's data key (`Keys::data_key`): none when at-rest encryption is off; a copy (the
// caller's to wipe) when it is on and the app is unlocked; AppError::AppLocked otherwise. The
// caller holds neither db nor vault.
[[nodiscard]] Result<std::optional<util::SecureBytes>> item_data_key(core::App& app);

}  // namespace vesk::lockbox
