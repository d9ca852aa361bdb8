/*
 * Builds the password health report: vault_health fetches the lockbox key and the item rows,
 * health_report opens and rates each live secret, and health_to_json writes the list. Reuse takes
 * two passes, since a row's count is known only after the last row has been digested. Passwords
 * are compared through salted digests, so the first pass keeps a digest and the ratings for each
 * row.
 */
#include "lockbox/health.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/keys.hpp"
#include "crypto/seal.hpp"
#include "crypto/secret.hpp"
#include "store/item_row.hpp"
#include "store/items.hpp"
#include "util/json.hpp"
#include "util/random.hpp"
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

// Tests the lower-cased text against the table but measures the length in the password's original
// bytes. "password123" has 11 bytes, within 8 + 3, and is common; "password1234" has 12 and is
// left to the bit score.
bool is_common(std::string_view password) {
  std::string lower = util::to_lower_full(password);
  bool common = false;
  for (std::string_view entry : kCommon) {
    if (lower == entry ||
        (std::string_view(lower).starts_with(entry) && password.size() <= entry.size() + 3)) {
      common = true;
      // Leaving the loop instead of returning lets the lower-cased copy be wiped on a match too.
      break;
    }
  }
  util::wipe_string(lower);
  return common;
}

// Empty text counts as blank. next_code_point moves `pos` forward, which is why the loop has no
// step of its own.
bool is_blank(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();)
    if (!util::is_unicode_whitespace(util::next_code_point(text, pos))) return false;
  return true;
}

// Digests are uniform already: their first bytes are a good hash.
struct DigestHash {
  std::size_t operator()(const Digest& d) const {
    std::size_t h;
    // Copied because a byte array need not be aligned for a size_t.
    std::memcpy(&h, d.data(), sizeof h);
    return h;
  }
};

// What is kept of a row between the two passes. `digest` stays empty when there is no non-empty
// password string, and such a row takes no part in the reuse count.
struct Remembered {
  HealthEntry entry;
  std::optional<Digest> digest;
};

}  // namespace

std::span<const std::string_view> common_passwords() { return kCommon; }

// The empty password adds no bytes, so passing the data as the salt gives its plain hash.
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

// Needs non-empty text: with no characters the pool is 0 and 0 × log2(0) is NaN, which
// score_for_bits would rate 4. health_report leaves empty passwords unscored.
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
  // Each class present adds its full size, so one digit among lower-case letters raises the pool
  // from 26 to 36.
  const int pool = (lower ? 26 : 0) + (upper ? 26 : 0) + (digit ? 10 : 0) + (other ? 20 : 0);

  std::vector<char32_t> chars;
  for (std::size_t pos = 0; pos < password.size();) chars.push_back(util::next_code_point(password, pos));
  // Counting distinct characters needs sorted text, while the search for runs below needs the
  // original order.
  std::vector<char32_t> sorted(chars);
  std::sort(sorted.begin(), sorted.end());
  const auto distinct = static_cast<std::size_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
  util::wipe(sorted.data(), sorted.size() * sizeof(char32_t));
  // A character counts at most twice on average: ten equal letters have one distinct character and
  // an effective length of 2.
  const double effective = static_cast<double>(std::min(2 * distinct, chars.size()));
  int runs = 0;
  // Windows overlap, so "12345" holds three runs and loses 12 bits. Writing `i + 2 <` avoids an
  // unsigned wrap for texts shorter than three. The total may go below zero, which scores 0.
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

// A change time in the future gives 0, and the division drops an unfinished day.
std::int64_t age_days(std::int64_t now_ms, std::int64_t updated_at_ms) {
  if (updated_at_ms >= now_ms) return 0;
  return (now_ms - updated_at_ms) / 86'400'000;
}

std::vector<HealthEntry> health_report(std::span<const std::uint8_t> key, const std::vector<store::ItemRow>& rows,
                                       std::int64_t now_ms) {
  // A new salt for each report means digests can be matched only within that report.
  const util::SecureBytes salt = util::random_bytes(16);
  std::unordered_map<Digest, std::uint32_t, DigestHash> counts;
  std::vector<Remembered> kept;
  for (const auto& row : rows) {
    // Binned and archived rows are neither listed nor counted as reuse. The test for a seal must
    // come before the dereference on the next line.
    if (row.kind != "secret" || row.deleted_at != 0 || row.archived || !row.sealed) continue;
    auto plain = crypto::open_sealed(key, crypto::as_bytes(row.id), *row.sealed);
    // One secret that does not open, such as a row under another key, is skipped and does not fail
    // the report.
    if (!plain) continue;
    auto parsed = util::parse_json({reinterpret_cast<const char*>(plain->data()), plain->size()});
    // Cleared before the parse result is looked at, so the early `continue` leaves no opened text
    // behind in it.
    plain->clear();
    if (!parsed) continue;
    Remembered r;
    r.entry.id = row.id;
    r.entry.age_days = age_days(now_ms, row.updated_at);
    // A plaintext that is no object and an object without "data" both give end(), so one test
    // covers both. The row is still listed, without a score.
    const auto data = parsed->is_object() ? parsed->find("data") : parsed->end();
    if (data != parsed->end() && data->is_object()) {
      if (auto totp = data->find("totp"); totp != data->end() && totp->is_string())
        r.entry.has_totp = !is_blank(totp->get_ref<const std::string&>());
      if (auto pw = data->find("password"); pw != data->end() && pw->is_string() && !pw->get_ref<const std::string&>().empty()) {
        // Refers into `parsed`, so it must not be used after wipe_json below.
        const std::string& password = pw->get_ref<const std::string&>();
        r.digest = password_digest(salt.span(), password);
        ++counts[*r.digest];
        r.entry.score = password_score(password);
      }
    }
    crypto::wipe_json(*parsed);
    kept.push_back(std::move(r));
  }
  std::vector<HealthEntry> out;
  out.reserve(kept.size());
  for (auto& r : kept) {
    // The count includes the row itself: three rows with one password get 2 each.
    if (r.digest) r.entry.reused = counts[*r.digest] - 1;
    out.push_back(std::move(r.entry));
  }
  return out;
}

Result<std::vector<HealthEntry>> vault_health(core::App& app) {
  auto& state = *app.state();
  // The key is asked for before the rows, so a locked lockbox gives its error even when there are
  // no items.
  auto key = core::Keys::lockbox_key(app);
  if (!key) return fail(key.error());
  auto rows = store::Items::rows(state);
  if (!rows) return fail(rows.error());
  return health_report(key->span(), *rows, app.now_ms());
}

// The ordered JSON type writes the keys in the order they are assigned here. A null score means no
// password was rated, which differs from a score of 0.
std::string health_to_json(const std::vector<HealthEntry>& entries) {
  util::OrderedJson list = util::OrderedJson::array();
  for (const auto& e : entries) {
    util::OrderedJson o = util::OrderedJson::object();
    o["id"] = e.id;
    o["score"] = e.score ? util::OrderedJson(*e.score) : util::OrderedJson(nullptr);
    o["reused"] = e.reused;
    o["ageDays"] = e.age_days;
    o["hasTotp"] = e.has_totp;
    list.push_back(std::move(o));
  }
  return util::dump_json(list);
}

}  // namespace vesk::lockbox
