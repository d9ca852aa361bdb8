#pragma once
// Building the app-lock state from the stored configuration and the remembered device key.

#include "core/security_state.hpp"
#include "platform/platform.hpp"

namespace vesk::core {
class Db;
}

namespace vesk::lockbox {

// Never fails: an unreadable or missing "security" record gives the defaults; with the lock and
// "remember this device" on, the device key is read from the credential store and proved against
// "app.adk.check". On success the app starts unlocked with that key; on any failure it stays
// locked and `keychain_error` holds the full message. Takes no mutex (the caller owns `db`).
core::SecurityState load_security_state(platform::Platform& platform, core::Db& db);

}  // namespace vesk::lockbox
