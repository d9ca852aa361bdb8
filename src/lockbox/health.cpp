#include "lockbox/health.hpp"

#include <openssl/evp.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "util/secure_bytes.hpp"
#include "util/unicode.hpp"

namespace vesk::lockbox {
namespace {

constexpr std::string_view kCommon[40] = {
    "password", "123456",   "12345678", "qwerty",   "abc123",   "111111",   "1234567",  "iloveyou",
    "dragon",   "monkey",   "letmein",  "football", "baseball", "sunshine", "princess", "welcome",
    "shadow",   "master",   "superman", "trustno1", "654321",   "michael",  "jennifer", "hunter",
    "batman",   "starwars", "freedom",  "whatever", "qazwsx",   "123123",   "killer",   "charlie",
    "1q2w3e4r", "zaq12wsx", "passw0rd", "admin",    "login",    "secret",   "summer",   "flower",
};

bool is_common(std::string_view password) {
  std::string lower = util::to_lower_full(password);
  bool common = false;
  for (std::string_view entry : kCommon) {
    if (lower == entry ||
        (std::string_view(lower).starts_with(entry) && password.size() <= entry.size() + 3)) {
      common = true;
      break;
    }
  }
  util::wipe_string(lower);
  return common;
}

}  // namespace

std::span<const std::string_view> common_passwords() { return kCommon; }

Digest blake2s_256(std::span<const std::uint8_t> data) { return password_digest(data, {}); }

Digest password_digest(std::span<const std::uint8_t> salt, std::string_view password) {
  Digest out{};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  unsigned int len = 0;
  EVP_DigestInit_ex(ctx, EVP_blake2s256(), nullptr);
  EVP_DigestUpdate(ctx, salt.data(), salt.size());
  EVP_DigestUpdate(ctx, password.data(), password.size());
  EVP_DigestFinal_ex(ctx, out.data(), &len);
  EVP_MD_CTX_free(ctx);  // clears the state before it frees it
  return out;
}

double password_bits(std::string_view password) {
  bool lower = false, upper = false, digit = false, other = false;
  for (unsigned char c : password) {
    if (c >= 'a' && c <= 'z')
      lower = true;
    else if (c >= 'A' && c <= 'Z')
      upper = true;
    else if (c >= '0' && c <= '9')
      digit = true;
    else
      other = true;  // punctuation, spaces and every byte of a non-ASCII character
  }
  const int pool = (lower ? 26 : 0) + (upper ? 26 : 0) + (digit ? 10 : 0) + (other ? 20 : 0);

  std::vector<char32_t> chars;
  for (std::size_t pos = 0; pos < password.size();) chars.push_back(util::next_code_point(password, pos));
  const std::size_t distinct = std::set<char32_t>(chars.begin(), chars.end()).size();
  const double effective = static_cast<double>(std::min(2 * distinct, chars.size()));
  int runs = 0;
  for (std::size_t i = 0; i + 2 < chars.size(); ++i) {
    const char32_t a = chars[i], b = chars[i + 1], c = chars[i + 2];
    if ((b == a + 1 && c == b + 1) || (a == b && b == c)) ++runs;
  }
  util::wipe(chars.data(), chars.size() * sizeof(char32_t));
  return effective * std::log2(static_cast<double>(pool)) - 4.0 * runs;
}

int score_for_bits(double bits) {
  if (bits < 28) return 0;
  if (bits < 45) return 1;
  if (bits < 64) return 2;
  if (bits < 100) return 3;
  return 4;
}

int password_score(std::string_view password) {
  if (is_common(password)) return 0;
  return score_for_bits(password_bits(password));
}

std::int64_t age_days(std::int64_t now_ms, std::int64_t updated_at_ms) {
  if (updated_at_ms >= now_ms) return 0;
  return (now_ms - updated_at_ms) / 86'400'000;
}

}  // namespace vesk::lockbox
