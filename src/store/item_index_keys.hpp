#pragma once
// The entries of the item text index. `items_fts` keeps no copy of the text: it reads its columns
// from the view `items_fts_source`, the indexable item rows, by the key each row keeps in its own
// `fts_rowid` column (a plain column, so VACUUM, which may renumber the table's own rowids, keeps
// it). An entry is made from the view's row and removed by reading that row again, so the words
// removed are the words added: an entry must be removed before its row changes, and added after.
// Every function runs under the db mutex held by its caller.

#include <cstdint>
#include <optional>
#include <string>

#include "core/error.hpp"

namespace vesk::core {
class Db;
}

namespace vesk::store {

// The key kept by the item's row; nothing when no row has that id or the row has none yet.
[[nodiscard]] Result<std::optional<std::int64_t>> item_fts_rowid(core::Db& db, const std::string& id);
// A key no item row and no index entry uses.
[[nodiscard]] Result<std::int64_t> next_fts_rowid(core::Db& db);
// A fresh key, kept by the item's row when there is one.
[[nodiscard]] Result<std::int64_t> assign_fts_rowid(core::Db& db, const std::string& id);
// Gives every row without a key a fresh one (rows of a file written by an older version).
[[nodiscard]] Status give_rows_keys(core::Db& db);
// Removes the item's entry while its row is still as it was indexed. An entry whose words can no
// longer be read back (its row is gone, or no longer indexable) is dropped by building the index again.
[[nodiscard]] Status remove_index_entry(core::Db& db, const std::string& id);
// Adds the item's entry when its row is indexable (not binned, not a secret, not sealed), from the
// title and body the caller has just written to the row, or read from the row.
[[nodiscard]] Status add_index_entry(core::Db& db, const std::string& id, const std::string& title, const std::string& body);
[[nodiscard]] Status add_index_entry(core::Db& db, const std::string& id);
// Drops every entry and makes one for every indexable row.
[[nodiscard]] Status rebuild_item_index(core::Db& db);
// Builds the index again when it holds an entry whose row is gone.
[[nodiscard]] Status drop_orphan_index_entries(core::Db& db);

}  // namespace vesk::store
