#pragma once
// Rating lockbox passwords: a strength score, salted digests to count reuse without comparing
// passwords, and the age of an entry.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

namespace vesk::core {
class App;
}

namespace vesk::store {
struct ItemRow;
}

namespace vesk::lockbox {

using Digest = std::array<std::uint8_t, 32>;

// The 40 common passwords, lower-case ASCII letters and digits, 5 to 8 characters each.
std::span<const std::string_view> common_passwords();

// BLAKE2s-256, no key.
Digest blake2s_256(std::span<const std::uint8_t> data);
// BLAKE2s-256 of the salt followed by the password's bytes (no joined copy is made).
Digest password_digest(std::span<const std::uint8_t> salt, std::string_view password);

// Effective length × log2(character pool) − 4 × runs of three (rising by one, or all equal).
double password_bits(std::string_view password);
// 0 below 28 bits, 1 below 45, 2 below 64, 3 below 100, else 4.
int score_for_bits(double bits);
// 0 for a common password (or one with at most three bytes after it); else by its bits.
// For a non-empty password.
int password_score(std::string_view password);

// Whole days from `updated_at_ms` to `now_ms`, 0 when not earlier.
std::int64_t age_days(std::int64_t now_ms, std::int64_t updated_at_ms);

// One line of the health report.
struct HealthEntry {
  std::string id;
  std::optional<int> score;  // none: the entry has no password
  std::uint32_t reused = 0;  // other entries of the report with the same password
  std::int64_t age_days = 0;
  bool has_totp = false;
};

// The report over `rows` (newest update first): live, unarchived secret rows only, each opened
// under `key`. Rows that do not open or whose plaintext is not JSON are left out. Passwords are
// compared only through digests salted afresh for this call. Takes no lock.
std::vector<HealthEntry> health_report(std::span<const std::uint8_t> key, const std::vector<store::ItemRow>& rows,
                                       std::int64_t now_ms);

// The report of the lockbox. Fails with "The lockbox is locked." or a database error. Takes the
// vault mutex (a use of the lockbox), then the db mutex, never both; opens secrets with neither held.
[[nodiscard]] Result<std::vector<HealthEntry>> vault_health(core::App& app);

// [{"id","score","reused","ageDays","hasTotp"},...], compact.
std::string health_to_json(const std::vector<HealthEntry>& entries);

}  // namespace vesk::lockbox
