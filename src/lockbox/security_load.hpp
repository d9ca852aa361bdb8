#pragma once
// Building the app-lock state from the stored configuration and the remembered device key.

#include "lockbox/security_state.hpp"
#include "platform/platform.hpp"

namespace vesk::store {
class Db;
}

namespace vesk::lockbox {

// Never fails: problems end up in the defaults or in `keychain_error`.
SecurityState load_security_state(platform::Platform& platform, store::Db& db);

}  // namespace vesk::lockbox
