#pragma once
// Rating lockbox passwords: a strength score, salted digests to count reuse without comparing
// passwords, and the age of an entry.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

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

}  // namespace vesk::lockbox
