#pragma once
// Where an item's entry sits in `items_fts`. Every item row keeps the rowid of its index entry in
// its own `fts_rowid` column: a plain column, so VACUUM (which may renumber the items table's own
// rowids) keeps it, and the upkeep deletes by rowid instead of scanning the unindexed id column.
// Every function runs under the db mutex held by its caller.

#include <cstdint>
#include <optional>
#include <string>

#include "core/error.hpp"

namespace vesk::store {

class Db;

// The key kept by the item's row; nothing when no row has that id or the row has none yet.
[[nodiscard]] Result<std::optional<std::int64_t>> item_fts_rowid(Db& db, const std::string& id);
// A key no item row and no index entry uses.
[[nodiscard]] Result<std::int64_t> next_fts_rowid(Db& db);
// A fresh key, kept by the item's row when there is one.
[[nodiscard]] Result<std::int64_t> assign_fts_rowid(Db& db, const std::string& id);
// Removes the item's index entry. The entry at the item's key must carry the item's id; when another
// id sits there the keys are realigned from the index first, and an item without a row or a key falls
// back to a scan of the index.
[[nodiscard]] Status remove_index_entry(Db& db, const std::string& id);
// Gives every item row the rowid of its index entry (duplicate entries of one id are dropped) and a
// fresh key to every row without an entry. Brings older files, whose rows have no keys, to the mapping
// without touching a single index entry.
[[nodiscard]] Status align_fts_rowids(Db& db);
// Aligns when some row lacks a key: a file written by an older version.
[[nodiscard]] Status align_fts_rowids_if_needed(Db& db);

}  // namespace vesk::store
