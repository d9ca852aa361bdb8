/*
 * Decides whether the app starts locked and with which key. The configuration is read first, and
 * the credential store is touched only when both the lock and remembering are on. A key found
 * there counts only once it has opened the sealed check record. Every failure on that path turns
 * into text in the returned state, not into an error for the caller.
 */
#include "lockbox/security_load.hpp"

#include "core/meta.hpp"
#include "crypto/seal.hpp"
#include "lockbox/check_phrases.hpp"
#include "lockbox/device_key.hpp"
#include "lockbox/keychain.hpp"
#include "platform/clock.hpp"

namespace vesk::lockbox {
namespace {

core::LockConfig stored_config(core::Db& db) {
  auto stored = core::meta_get(db, "security");
  if (!stored || !*stored) return core::LockConfig{};
  return core::parse_lock_config(**stored).value_or(core::LockConfig{});
}

Result<util::SecureBytes> remembered_device_key(platform::Platform& platform, core::Db& db) {
  auto secret = app_data_key_entry(platform.credentials).read();
  if (!secret) return fail_message("Couldn't read the system keychain: " + secret.error());
  auto key = decode_device_key(secret->view());
  // Cleared before the decode result is tested, so the damaged-key return doesn't keep the text
  // either.
  secret->clear();
  if (!key) return fail_message("The saved device key is damaged.");
  auto check = core::meta_get(db, "app.adk.check");
  if (!check) return fail(check.error());
  if (!*check) return fail_message("No app key has been set up.");
  auto opened = crypto::open_sealed(key->span(), crypto::as_bytes(kDataKeyCheckAd), **check);
  if (!opened) return fail_message("The saved device key doesn't match.");
  return std::move(*key);
}

}  // namespace

core::SecurityState load_security_state(platform::Platform& platform, core::Db& db) {
  core::SecurityState state;
  state.config = stored_config(db);
  state.last_activity = platform.clock.now();
  // With the lock off this is already the final answer; otherwise only a proved key turns it back.
  state.locked = state.config.enabled;
  if (!state.config.enabled || !state.config.remember_device) return state;
  auto key = remembered_device_key(platform, db);
  if (!key) {
    state.keychain_error = key.error().text();
    return state;
  }
  state.data_key = std::move(*key);
  state.locked = false;
  return state;
}

}  // namespace vesk::lockbox
