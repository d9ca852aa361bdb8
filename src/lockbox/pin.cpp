/*
 * Makes, tries and drops the PIN record that lets a short PIN stand in for the master password.
 * pin_set checks the password, packs the keys it opens and seals them under a key derived from the
 * PIN; app_unlock_pin derives that key again and lets core::Keys count the try and install the
 * keys. All three commands take the key-change mutex first and answer with the fresh security
 * status.
 */
#include "lockbox/pin.hpp"

#include <fmt/format.h>

#include <cstring>
#include <mutex>

#include "core/keys.hpp"
#include "crypto/seal.hpp"
#include "lockbox/unlock.hpp"
#include "lockbox/vault_record.hpp"
#include "util/random.hpp"
#include "util/unicode.hpp"

namespace vesk::lockbox {
namespace {

// Bound into the seal as associated data, so sealing and opening must pass the same text or no
// record opens.
constexpr std::string_view kPinAd = "vesk.pin";
constexpr const char* kTooMany = "Too many wrong PINs. Use your master password.";

// Guards the override below, which a test may set while another thread derives a key.
std::mutex g_params_mu;
std::optional<crypto::KdfParams> g_test_params;

// DEK, then the ADK when there is one: 32 or 64 bytes.
util::SecureBytes pin_plaintext(const UnlockedKeys& keys) {
  util::SecureBytes plain(keys.dek.size() + (keys.adk ? keys.adk->size() : 0));
  std::memcpy(plain.data(), keys.dek.data(), keys.dek.size());
  if (keys.adk) std::memcpy(plain.data() + keys.dek.size(), keys.adk->data(), keys.adk->size());
  return plain;
}

// The record's keys under the key from `pin`; none when the seal does not open.
Result<std::optional<util::SecureBytes>> open_pin_record(const core::PinRecord& record, std::string_view pin) {
  auto key = pin_key(pin, record.salt);
  if (!key) return fail(key.error());
  // A seal that does not open means a wrong PIN and comes back as an empty optional, which is not
  // an error. Only a failed derivation is one, so the two stay apart for the caller.
  auto opened = crypto::open_sealed(key->span(), crypto::as_bytes(kPinAd), record.sealed_keys);
  key->clear();
  if (!opened) return std::optional<util::SecureBytes>{};
  return std::optional<util::SecureBytes>(std::move(*opened));
}

}  // namespace

crypto::KdfParams pin_kdf_params() {
  std::lock_guard<std::mutex> hold(g_params_mu);
  return g_test_params.value_or(kPinKdf);
}

void set_pin_kdf_params_for_tests(std::optional<crypto::KdfParams> params) {
  std::lock_guard<std::mutex> hold(g_params_mu);
  g_test_params = params;
}

Result<util::SecureBytes> pin_key(std::string_view pin, crypto::Bytes salt) {
  return crypto::derive_key(crypto::as_bytes(pin), salt, pin_kdf_params());
}

Result<core::SecurityStatus> pin_set(core::AppState& state, platform::Clock& clock,
                               const util::SecureString& password, const util::SecureString& pin) {
  // Held until return, so no other key change can replace the keys between checking the password
  // and storing the record.
  const core::KeyChange serial = core::Keys::change_keys(state);
  const std::size_t length = util::char_count(pin.view());
  // Characters are counted, not bytes: four characters that take 10 bytes in UTF-8 are accepted.
  if (length < 4 || length > 12) return fail_message("Use 4 to 12 characters for the PIN.");
  auto keys = verify_master_password(state, password.view());
  if (!keys) return fail(keys.error());
  // `keys`, `plain` and `key` wipe themselves on every return.
  core::PinRecord record;
  // Each record gets a new salt, so setting the same PIN again gives a different key.
  const util::SecureBytes salt = util::random_bytes(16);
  record.salt.assign(salt.span().begin(), salt.span().end());
  auto key = pin_key(pin.view(), salt.span());
  if (!key) return fail(key.error());
  const util::SecureBytes plain = pin_plaintext(*keys);
  // `plain` has its own copy by now, so the opened keys need not stay in memory during sealing.
  wipe_unlocked_keys(*keys);
  auto sealed = crypto::seal(key->span(), crypto::as_bytes(kPinAd), plain.span());
  if (!sealed) return fail(sealed.error());
  record.sealed_keys = std::move(*sealed);
  // The old record is replaced only here, after every step that can fail, so a failed pin_set
  // leaves an earlier PIN working.
  core::Keys::set_pin(state, std::move(record));
  return security_status_of(state, clock);
}

Result<core::SecurityStatus> app_unlock_pin(core::AppState& state, platform::Clock& clock,
                                      const util::SecureString& pin) {
  const core::KeyChange serial = core::Keys::change_keys(state);
  // The callback only turns a record and the PIN into the packed keys. Counting tries, dropping
  // the record and installing the keys happen in unlock_with_pin, and the switch below just turns
  // its outcome into a message.
  auto tried = core::Keys::unlock_with_pin(
      state, clock, [&pin](const core::PinRecord& record) { return open_pin_record(record, pin.view()); });
  if (!tried) return fail(tried.error());
  switch (tried->outcome) {
    case core::Keys::PinOutcome::NotSet:
      return fail_message("Quick unlock isn't set up. Use your master password.");
    case core::Keys::PinOutcome::TooMany:
      return fail_message(kTooMany);
    case core::Keys::PinOutcome::Wrong:
      return fail_message(fmt::format("That PIN isn't right. {} tries left.", tried->tries_left));
    case core::Keys::PinOutcome::Damaged:
      return fail_message("Quick unlock is damaged.");
    case core::Keys::PinOutcome::Unlocked:
      break;
  }
  return security_status_of(state, clock);
}

Result<core::SecurityStatus> pin_clear(core::AppState& state, platform::Clock& clock) {
  const core::KeyChange serial = core::Keys::change_keys(state);
  core::Keys::clear_pin(state);
  return security_status_of(state, clock);
}

}  // namespace vesk::lockbox
