#pragma once
// Handing out the app data key for at-rest sealing of items.

#include <optional>

#include "core/error.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
class App;
}

namespace vesk::platform {
class Clock;
}

namespace vesk::lockbox {

struct SecurityState;

// None when at-rest encryption is off; a copy of the key (the caller's to wipe) when it is on and
// the app is unlocked; AppError::AppLocked otherwise. The caller holds the security mutex.
[[nodiscard]] Result<std::optional<util::SecureBytes>> item_data_key(SecurityState& state,
                                                                     platform::Clock& clock);

// The same for the app's own state: every reader and writer of items takes the key here. Takes and
// releases the security mutex; the caller holds neither db nor vault.
[[nodiscard]] Result<std::optional<util::SecureBytes>> item_data_key(core::App& app);

}  // namespace vesk::lockbox
