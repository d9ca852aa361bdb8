#include "lockbox/totp.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/app.hpp"
#include "lockbox/secret_load.hpp"
#include "platform/clock.hpp"
#include "util/json.hpp"
#include "util/unicode.hpp"

namespace vesk::lockbox {
namespace {

// Only A to Z change, whatever the locale, so keys and scheme names compare the same everywhere.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// True for empty text as well, which lets totp_of treat a missing seed and one of spaces alike.
bool is_blank(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();)
    if (!util::is_unicode_whitespace(util::next_code_point(text, pos))) return false;
  return true;
}

// A query value: "+" is a space, then percent-decoded. Wiped when dropped, as it may be the seed.
util::SecureString query_value(std::string_view raw) {
  std::string spaced(raw);
  // Must come before the percent-decoding, so that an encoded plus survives: "a+b%2B" becomes "a
  // b+".
  std::replace(spaced.begin(), spaced.end(), '+', ' ');
  util::SecureString value(percent_decode(spaced));
  util::wipe_string(spaced);
  return value;
}

std::optional<std::string> non_empty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// Decimal digits, optionally after one "+", not empty, within `max`.
std::optional<std::uint64_t> read_decimal(std::string_view text, std::uint64_t max) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so the value can't wrap. With max 4294967295 and value 429496729,
    // a digit 5 passes because (max - 5) / 10 is 429496729, while a digit 6 gives 429496728 and is
    // refused.
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Returns -1 for anything but a hex digit, which percent_decode uses to tell a real escape from a
// stray "%".
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const EVP_MD* digest_of(TotpAlgorithm algorithm) {
  switch (algorithm) {
    case TotpAlgorithm::Sha256:
      return EVP_sha256();
    case TotpAlgorithm::Sha512:
      return EVP_sha512();
    case TotpAlgorithm::Sha1:
      break;
  }
  return EVP_sha1();
}

}  // namespace

// Decodes "%41" to "A" and leaves an incomplete or malformed escape such as "%4" or "%zz" as it
// stands. Escapes can produce arbitrary bytes, so the result is made valid UTF-8 only after all of
// them are joined; a character split over several escapes would be broken otherwise.
std::string percent_decode(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  std::string out = util::to_valid_utf8(bytes);
  util::wipe_string(bytes);
  return out;
}

// Reads base32 in either case, skipping whitespace, "-" and "=" wherever they occur, so a seed
// typed in groups works. Gives nothing for any other character or when less than one whole byte
// results.
std::optional<util::SecureBytes> decode_totp_secret(std::string_view text) {
  util::SecureString kept;
  {
    std::string chars;
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t start = pos;
      const char32_t c = util::next_code_point(text, pos);
      if (util::is_unicode_whitespace(c) || c == U'-' || c == U'=') continue;
      if (c >= 0x80) {
        // This early return leaves before the text is handed to the secure string, so it must wipe
        // the buffer itself.
        util::wipe_string(chars);
        return std::nullopt;
      }
      // The code point is below 0x80 here, so it is the single byte at `start`; `pos` has already
      // moved past it.
      chars += ascii_upper(text[start]);
    }
    kept = util::SecureString(std::move(chars));
  }
  if (kept.empty()) return std::nullopt;
  // Five bits per character, rounded down: 16 characters give 10 bytes, and a single one gives
  // none, which the check after the loop refuses. The loop writes exactly this many bytes.
  util::SecureBytes out(kept.size() * 5 / 8);
  std::uint32_t buffer = 0;
  int bits = 0;
  std::size_t written = 0;
  for (char c : kept.view()) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= '2' && c <= '7')
      v = c - '2' + 26;
    else
      return std::nullopt;
    // At most 7 bits are waiting, so at most 12 are held after this. For "MZ", 12 and 25 make 409
    // in 10 bits: the byte written is 409 >> 2 = 102, and the low 2 bits, value 1, stay.
    buffer = (buffer << 5) | static_cast<std::uint32_t>(v);
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      out.data()[written++] = static_cast<std::uint8_t>(buffer >> bits);
      buffer &= (1u << bits) - 1;  // keep the bits not yet written, and no more
    }
  }
  util::wipe(&buffer, sizeof buffer);
  if (out.empty()) return std::nullopt;
  return out;
}

// Returns nothing for any seed it can't use in full: a bad digits, period or algorithm refuses the
// whole address and doesn't fall back to a default. Unknown query keys are ignored.
std::optional<TotpParams> parse_totp(std::string_view seed) {
  const util::SecureString trimmed(util::trim(seed));
  const std::string_view t = trimmed.view();
  if (t.empty()) return std::nullopt;
  TotpParams params;
  // Without the address prefix the whole text is the secret, and the other parameters keep their
  // defaults.
  if (t.size() < 10 || !equals_ascii_nocase(t.substr(0, 10), "otpauth://")) {
    auto secret = decode_totp_secret(t);
    if (!secret) return std::nullopt;
    params.secret = std::move(*secret);
    return params;
  }
  const std::string_view r = t.substr(10);
  const auto slash = r.find('/');
  // Only the "totp" type is taken, so a counter-based "hotp" address is refused.
  if (slash == std::string_view::npos || !equals_ascii_nocase(r.substr(0, slash), "totp"))
    return std::nullopt;
  const std::string_view p = r.substr(slash + 1);
  const auto question = p.find('?');
  // Without a "?" the position is npos, and the label is then all that remains.
  const std::string_view label_part = p.substr(0, question);
  const std::string_view query =
      question == std::string_view::npos ? std::string_view() : p.substr(question + 1);

  std::optional<std::string> label_issuer;
  // Decoded before the colon is looked for, so "Site%3Auser" splits just like "Site:user". A "+"
  // stays a plus here, unlike in the query.
  const std::string label = percent_decode(label_part);
  if (const auto colon = label.find(':'); colon != std::string::npos) {
    label_issuer = non_empty(util::trim(std::string_view(label).substr(0, colon)));
    params.account = non_empty(util::trim(std::string_view(label).substr(colon + 1)));
  } else {
    params.account = non_empty(util::trim(label));
  }

  std::optional<util::SecureBytes> secret;
  std::optional<std::string> query_issuer;
  std::size_t start = 0;
  while (start <= query.size()) {
    const auto amp = query.find('&', start);
    const std::string_view piece =
        query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    // One past the end stops the loop after the last piece. In "a=1&b=2", of length 7, the starts
    // are 0, 4 and then 8.
    start = amp == std::string_view::npos ? query.size() + 1 : amp + 1;
    if (piece.empty()) continue;
    const auto eq = piece.find('=');
    std::string key(piece.substr(0, eq));
    std::transform(key.begin(), key.end(), key.begin(), ascii_lower);
    // A piece without "=" is a key with an empty value.
    const util::SecureString value =
        query_value(eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1));
    if (key == "secret") {
      // A repeated key replaces the earlier one, so a later secret that can't be decoded clears a
      // good one and the parse fails below.
      secret = decode_totp_secret(value.view());
    } else if (key == "digits") {
      auto digits = read_decimal(value.view(), 0xFFFFFFFFull);
      if (!digits || (*digits != 6 && *digits != 8)) return std::nullopt;
      params.digits = static_cast<std::uint32_t>(*digits);
    } else if (key == "period") {
      auto period = read_decimal(value.view(), ~std::uint64_t{0});
      // Zero must be refused because totp_code divides by the period.
      if (!period || *period < 1 || *period > 3600) return std::nullopt;
      params.period = *period;
    } else if (key == "issuer") {
      query_issuer = non_empty(util::trim(value.view()));
    } else if (key == "algorithm") {
      std::string name;
      // Dashes are dropped and case is folded, so "sha-256" matches SHA256.
      for (char c : value.view())
        if (c != '-') name += ascii_upper(c);
      if (name == "SHA1")
        params.algorithm = TotpAlgorithm::Sha1;
      else if (name == "SHA256")
        params.algorithm = TotpAlgorithm::Sha256;
      else if (name == "SHA512")
        params.algorithm = TotpAlgorithm::Sha512;
      else
        return std::nullopt;
    }
  }
  if (!secret) return std::nullopt;
  params.secret = std::move(*secret);
  // The query's issuer wins over the label's; an empty one was read as none, so the label's is
  // then used.
  params.issuer = query_issuer ? query_issuer : label_issuer;
  return params;
}

// Needs a period other than zero. Times before 1970 count as 0.
TotpCode totp_code(const TotpParams& params, std::int64_t unix_seconds) {
  const std::uint64_t now = unix_seconds < 0 ? 0 : static_cast<std::uint64_t>(unix_seconds);
  const std::uint64_t counter = now / params.period;
  std::uint8_t message[8];
  // Most significant byte first, as the HMAC input requires: counter 1 becomes seven zero bytes
  // and then 1.
  for (int i = 0; i < 8; ++i) message[i] = static_cast<std::uint8_t>(counter >> (56 - 8 * i));
  std::uint8_t mac[EVP_MAX_MD_SIZE];
  unsigned int mac_len = 0;
  HMAC(digest_of(params.algorithm), params.secret.data(), static_cast<int>(params.secret.size()), message,
       sizeof message, mac, &mac_len);
  // The low four bits give 0 to 15, so the four bytes read end at index 18 at most, inside even
  // the 20 bytes of SHA-1, the shortest digest here.
  const unsigned offset = mac[mac_len - 1] & 0x0F;
  // Dropping the top bit keeps the value within 31 bits, so its sign can't be in question.
  const std::uint32_t value = (std::uint32_t{mac[offset]} & 0x7F) << 24 |
                              std::uint32_t{mac[offset + 1]} << 16 | std::uint32_t{mac[offset + 2]} << 8 |
                              std::uint32_t{mac[offset + 3]};
  util::wipe(mac, sizeof mac);
  // Limits the power of ten to 100000000, which fits in 32 bits, even for parameters that didn't
  // come from parse_totp.
  const std::uint32_t digits = std::clamp<std::uint32_t>(params.digits, 6, 8);
  std::uint32_t modulus = 1;
  for (std::uint32_t i = 0; i < digits; ++i) modulus *= 10;
  std::string code = std::to_string(value % modulus);
  // Leading zeros are part of the code: a remainder of 4210 with six digits becomes "004210".
  code.insert(0, digits - code.size(), '0');
  // The time left runs from the full period down to 1 and is never 0: with a period of 30, second
  // 59 leaves 1 and second 60 leaves 30.
  return TotpCode{code, params.period - now % params.period, params.period};
}

// Tells three outcomes apart: no value when the entry has no seed, an error when it has one that
// can't be read, and otherwise the code. A "totp" field that isn't a string counts as no seed.
Result<std::optional<TotpCode>> totp_of(const crypto::Secret& secret, std::int64_t now_ms) {
  util::SecureString seed;
  if (secret.data.is_object()) {
    auto it = secret.data.find("totp");
    if (it != secret.data.end() && it->is_string()) seed = util::SecureString(it->get<std::string>());
  }
  if (is_blank(seed.view())) return std::optional<TotpCode>{};
  auto params = parse_totp(seed.view());
  if (!params) return fail_message("This entry's 2FA seed can't be read.");
  // Whole seconds are wanted, so 59999 ms counts as 59 and stays in the earlier period.
  return std::optional<TotpCode>(totp_code(*params, now_ms < 0 ? 0 : now_ms / 1000));
}

Result<std::optional<TotpCode>> vault_totp(core::App& app, const std::string& id) {
  // The opened plaintext is wiped as soon as the code is made.
  auto secret = load_secret(app, id, KeyUse::Read);
  if (!secret) return fail(secret.error());
  return totp_of(*secret, app.platform().clock.now_ms());
}

std::string totp_code_to_json(const TotpCode& c) {
  util::OrderedJson o = util::OrderedJson::object();
  o["code"] = c.code;
  o["secondsLeft"] = c.seconds_left;
  o["period"] = c.period;
  return util::dump_json(o);
}

// Describes a parsed seed without giving back its secret. With no parameters "ok" is false and
// every other key is still present as null, so the reply keeps one shape.
std::string totp_check_to_json(const std::optional<TotpParams>& p) {
  auto text = [](const std::optional<std::string>& v) {
    return v ? util::OrderedJson(*v) : util::OrderedJson(nullptr);
  };
  util::OrderedJson o = util::OrderedJson::object();
  o["ok"] = p.has_value();
  o["issuer"] = p ? text(p->issuer) : nullptr;
  o["account"] = p ? text(p->account) : nullptr;
  o["digits"] = p ? util::OrderedJson(p->digits) : nullptr;
  o["period"] = p ? util::OrderedJson(p->period) : nullptr;
  return util::dump_json(o);
}

}  // namespace vesk::lockbox
