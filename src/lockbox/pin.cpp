#include "lockbox/pin.hpp"

#include <fmt/format.h>

#include <cstring>
#include <mutex>

#include "core/app_state.hpp"
#include "crypto/seal.hpp"
#include "lockbox/unlock.hpp"
#include "lockbox/vault_record.hpp"
#include "util/random.hpp"
#include "util/unicode.hpp"

namespace vesk::lockbox {
namespace {

constexpr std::string_view kPinAd = "vesk.pin";
constexpr const char* kTooMany = "Too many wrong PINs. Use your master password.";

std::mutex g_params_mu;
std::optional<KdfParams> g_test_params;

// DEK, then the ADK when there is one: 32 or 64 bytes.
util::SecureBytes pin_plaintext(const UnlockedKeys& keys) {
  util::SecureBytes plain(keys.dek.size() + (keys.adk ? keys.adk->size() : 0));
  std::memcpy(plain.data(), keys.dek.data(), keys.dek.size());
  if (keys.adk) std::memcpy(plain.data() + keys.dek.size(), keys.adk->data(), keys.adk->size());
  return plain;
}

}  // namespace

KdfParams pin_kdf_params() {
  std::lock_guard<std::mutex> hold(g_params_mu);
  return g_test_params.value_or(kPinKdf);
}

void set_pin_kdf_params_for_tests(std::optional<KdfParams> params) {
  std::lock_guard<std::mutex> hold(g_params_mu);
  g_test_params = params;
}

Result<util::SecureBytes> pin_key(std::string_view pin, Bytes salt) {
  return derive_key(as_bytes(pin), salt, pin_kdf_params());
}

Result<SecurityStatus> pin_set(core::AppState& state, platform::Clock& clock,
                               const util::SecureString& password, const util::SecureString& pin) {
  std::unique_lock<std::shared_mutex> serial(state.key_change);
  const std::size_t length = util::char_count(pin.view());
  if (length < 4 || length > 12) return fail_message("Use 4 to 12 characters for the PIN.");
  auto keys = verify_master_password(state, password.view());
  if (!keys) return fail(keys.error());
  // `keys`, `plain` and `key` wipe themselves on every return.
  PinRecord record;
  const util::SecureBytes salt = util::random_bytes(16);
  record.salt.assign(salt.span().begin(), salt.span().end());
  auto key = pin_key(pin.view(), salt.span());
  if (!key) return fail(key.error());
  const util::SecureBytes plain = pin_plaintext(*keys);
  wipe_unlocked_keys(*keys);
  auto sealed = seal(key->span(), as_bytes(kPinAd), plain.span());
  if (!sealed) return fail(sealed.error());
  record.sealed_keys = std::move(*sealed);
  state.security.lock()->pin = std::move(record);
  return security_status_of(state, clock);
}

Result<SecurityStatus> app_unlock_pin(core::AppState& state, platform::Clock& clock,
                                      const util::SecureString& pin) {
  std::unique_lock<std::shared_mutex> serial(state.key_change);
  std::vector<std::uint8_t> salt;
  std::vector<std::uint8_t> sealed;
  {
    auto security = state.security.lock();
    if (!security->pin) return fail_message("Quick unlock isn't set up. Use your master password.");
    if (security->pin->tries >= kPinAttempts) {
      security->pin.reset();
      return fail_message(kTooMany);
    }
    ++security->pin->tries;  // counted before the attempt is tested
    salt = security->pin->salt;
    sealed = security->pin->sealed_keys;
  }
  auto key = pin_key(pin.view(), salt);
  if (!key) return fail(key.error());
  auto opened = open_sealed(key->span(), as_bytes(kPinAd), sealed);
  key->clear();

  std::optional<util::SecureBytes> dek;
  bool unlock_lockbox = false;
  {
    auto security = state.security.lock();
    if (!security->pin) return fail_message(kTooMany);  // removed meanwhile
    if (!opened) {
      if (security->pin->tries < kPinAttempts)
        return fail_message(
            fmt::format("That PIN isn't right. {} tries left.", kPinAttempts - security->pin->tries));
      security->pin.reset();
      return fail_message(kTooMany);
    }
    security->pin->tries = 0;
    if (opened->size() < 32) return fail_message("Quick unlock is damaged.");
    dek.emplace(opened->data(), 32);
    std::optional<util::SecureBytes> adk;
    if (opened->size() >= 64) adk.emplace(opened->data() + 32, 32);
    mark_app_unlocked(*security, adk ? &*adk : nullptr, clock);
    unlock_lockbox = security->config.unlock_lockbox;
  }
  opened->clear();
  // Never with the security mutex: the app is marked first, then the lockbox.
  if (unlock_lockbox) mark_lockbox_unlocked(*state.vault.lock(), std::move(*dek), clock);
  return security_status_of(state, clock);
}

Result<SecurityStatus> pin_clear(core::AppState& state, platform::Clock& clock) {
  std::unique_lock<std::shared_mutex> serial(state.key_change);
  state.security.lock()->pin.reset();
  return security_status_of(state, clock);
}

}  // namespace vesk::lockbox
