#pragma once
// At-rest sealing of non-secret rows under the app data key, and how a stored row becomes the
// Item the page sees. No locks: the callers pass key copies they own and wipe.

#include <optional>

#include "core/error.hpp"
#include "crypto/seal.hpp"
#include "store/item.hpp"
#include "store/item_row.hpp"

namespace vesk::store {

using Key = std::optional<crypto::Bytes>;

inline Key key_span(const std::optional<util::SecureBytes>& key) {
  if (!key) return std::nullopt;
  return key->span();
}

// Seals title, body, data and tags of a non-secret, unsealed row into `sealed` (the item id as
// associated data) and empties the clear columns; any other row is left alone. On failure ("Could
// not seal the secret.") the row is left half emptied and must not be written.
[[nodiscard]] Status seal_item_payload(ItemRow& row, crypto::Bytes data_key);

// Puts the payload of a non-secret sealed row back into its clear columns; the seal is gone from
// the row whatever the outcome. Fails with open_sealed's errors or "Bad data: ..." (Json), leaving
// the empty clear columns.
[[nodiscard]] Status open_item_payload(ItemRow& row, crypto::Bytes data_key);

// With a data key, opens the row first; a seal that fails shows as "Unreadable item". Never fails.
Item row_to_item(ItemRow row, Key data_key, Key lockbox_key);

// A row already in clear. A secret shows its summary with the lockbox key, else "Locked item".
Item clear_row_to_item(ItemRow row, Key lockbox_key);

}  // namespace vesk::store
