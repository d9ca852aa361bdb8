#pragma once
// The item list's JSON, written from the rows as they are read.

#include "core/db.hpp"
#include "core/error.hpp"
#include "store/item_payload.hpp"
#include "util/text_pieces.hpp"

namespace vesk::store {

// The JSON array of the live items (in_bin false) or the binned ones, newest update first (equal
// times in the table's order), each as `row_to_item` makes it and `serialize_item` writes it.
// Fails only with a database error, or a column of the wrong type. The pieces are wiped when
// dropped if any row was opened or made a secret's summary.
[[nodiscard]] Result<util::TextPieces> list_items_json(core::Db& db, bool in_bin, Key data_key, Key lockbox_key);

}  // namespace vesk::store
