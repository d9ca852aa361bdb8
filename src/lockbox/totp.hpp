#pragma once
// Two-factor seeds: the bare Base32 form and otpauth:// key URIs, and the time-based code
// (HMAC-SHA1/256/512 with the dynamic truncation of one-time passwords).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "crypto/secret.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
class App;
}

namespace vesk::lockbox {

enum class TotpAlgorithm { Sha1, Sha256, Sha512 };

struct TotpParams {
  util::SecureBytes secret;            // at least one byte
  std::optional<std::string> issuer;   // trimmed, never empty
  std::optional<std::string> account;  // trimmed, never empty
  std::uint64_t period = 30;           // 1 to 3600 seconds
  std::uint32_t digits = 6;            // 6 or 8
  TotpAlgorithm algorithm = TotpAlgorithm::Sha1;
};

struct TotpCode {
  std::string code;  // exactly `digits` characters
  std::uint64_t seconds_left = 0;
  std::uint64_t period = 0;
};

// The seed as typed or pasted; none when it is unusable.
std::optional<TotpParams> parse_totp(std::string_view seed);

// Base32 without padding after dropping white space, "-" and "="; ASCII case does not matter.
// None for anything else or for no whole byte.
std::optional<util::SecureBytes> decode_totp_secret(std::string_view text);

// "%" and two hex digits become that byte; anything else is copied; the result is valid UTF-8
// (invalid sequences become U+FFFD).
std::string percent_decode(std::string_view text);

// The code at a Unix time in seconds (a time before 1970 counts as 0).
TotpCode totp_code(const TotpParams& params, std::int64_t unix_seconds);

// The code at `now_ms` of the "totp" seed in a Secret's data: none without a seed (absent, not a
// string, or blank); "This entry's 2FA seed can't be read." for an unusable one.
[[nodiscard]] Result<std::optional<TotpCode>> totp_of(const crypto::Secret& secret, std::int64_t now_ms);

// The current code of a lockbox entry's "totp" seed; none when the entry has no seed (absent, not a
// string, or blank). Fails with load_secret's errors ("The lockbox is locked.", "That secret no
// longer exists." ...) or "This entry's 2FA seed can't be read.". Reads the key without
// counting as a use: the page polls it on a timer, and a shown code must not keep the lockbox open.
// Takes the vault mutex, then the db mutex, one at a time; the code is computed with neither held.
[[nodiscard]] Result<std::optional<TotpCode>> vault_totp(core::App& app, const std::string& id);

// {"code":..,"secondsLeft":..,"period":..}
std::string totp_code_to_json(const TotpCode& code);
// {"ok":..,"issuer":..,"account":..,"digits":..,"period":..}, nulls when the seed did not parse.
std::string totp_check_to_json(const std::optional<TotpParams>& params);

}  // namespace vesk::lockbox
