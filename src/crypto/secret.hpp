#pragma once
// Lockbox entries: the plaintext of a secret item, its seal under the lockbox key, what lists show
// of it.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.hpp"
#include "crypto/seal.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::crypto {

// A secret item's plaintext. Its strings are overwritten with zeros when it is dropped.
struct Secret {
  std::string title;
  nlohmann::json data;  // null when absent
  std::vector<std::string> tags;

  Secret() = default;
  Secret(std::string title, nlohmann::json data, std::vector<std::string> tags)
      : title(std::move(title)), data(std::move(data)), tags(std::move(tags)) {}
  Secret(Secret&&) = default;
  Secret& operator=(Secret&&) = default;
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret();
};

// {"title","data","tags"}, compact; objects in data keep their keys in byte order.
std::string secret_json(const Secret& secret);

// Reads the object form (any key order, unknown keys skipped) or the array form
// [title, data?, tags?]. A missing title, a duplicate key, a wrong type or trailing text is the
// reader's description.
[[nodiscard]] std::expected<Secret, std::string> read_secret(std::string_view text);

// The sealed blob of the secret under `key`, the item id as associated data.
[[nodiscard]] Result<std::vector<std::uint8_t>> seal_secret(Bytes key, const std::string& item_id, const Secret& secret);

// "This secret is empty." without a seal; the errors of open_sealed; "Bad data: ..." (Json) when
// the plaintext does not read.
[[nodiscard]] Result<Secret> open_secret(Bytes key, const std::string& item_id,
                                         const std::optional<std::vector<std::uint8_t>>& sealed);

// {hasNotes, hasPassword, hasTotp, url, username}. Never fails.
nlohmann::json secret_summary(const nlohmann::json& data);

// Overwrites every string inside a JSON value with zeros (object keys excepted).
void wipe_json(nlohmann::json& value);

}  // namespace vesk::crypto
