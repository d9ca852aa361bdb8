// A two-factor seed as pasted: bare Base32 or an otpauth:// key URI.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lockbox/totp.hpp"

// Runs the input through the secret decoder, the percent decoder and the seed parser, and traps if
// an accepted seed has an empty secret or its code at a fixed time isn't params->digits long.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk::lockbox;
  const std::string_view seed(reinterpret_cast<const char*>(data), size);
  (void)decode_totp_secret(seed);
  (void)percent_decode(seed);
  auto params = parse_totp(seed);
  (void)totp_check_to_json(params);
  if (params) {
    const TotpCode code = totp_code(*params, 1'750'000'000);
    if (code.code.size() != params->digits || params->secret.empty()) __builtin_trap();
    (void)totp_code_to_json(code);
  }
  return 0;
}
