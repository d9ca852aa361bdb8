#pragma once
// Filling the lockbox from entries the page read out of another password manager's export: all of
// one call's entries become secret items in one transaction, or none does.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.hpp"
#include "crypto/secret.hpp"

namespace vesk::core {
class App;
}

namespace vesk::lockbox {

inline constexpr std::size_t kMaxImportEntries = 50'000;
inline constexpr std::size_t kMaxImportTitleChars = 300;

struct ImportEntry {
  crypto::Secret secret;                         // title as given, data unchanged, tags as given; wiped
  std::optional<std::int64_t> created_at;  // Unix ms in the old manager
};

// Reads [{title, data?, tags?, createdAt?}, ...]; other keys are ignored, null counts as absent.
// The strings are moved out of `value` and what stays is wiped, whether or not the reading works.
// The error is the reason text for the invalid-args sentence.
std::expected<std::vector<ImportEntry>, std::string> take_import_entries(nlohmann::json& value);

// Seals each entry as a new secret item (trimmed title cut to 300 characters, normalised tags,
// created_at kept only when 1..now, updated_at now) in one transaction, and returns the count.
// Fails with "That's more than 50,000 entries; split the export." before the lockbox key is asked
// for, "The lockbox is locked.", or the first sealing or database error, after which no entry of
// the call stays. Takes the vault mutex to copy the key (a use of the lockbox), then holds the db
// mutex for the whole import; never both. Holds AppState::key_change shared throughout, so a
// restore never comes between the key and the rows.
[[nodiscard]] Result<std::size_t> vault_import(core::App& app, std::vector<ImportEntry> entries);

}  // namespace vesk::lockbox
