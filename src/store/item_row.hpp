#pragma once
// Items as stored, and the upkeep of the item text index. Every function runs under the db
// mutex held by its caller and fails with AppError::Database.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"

namespace vesk::core {
class Db;
class Stmt;
}

namespace vesk::store {

inline constexpr const char* kItemKinds[] = {"note", "project", "secret", "subscription", "folder", "sticky"};

struct ItemRow {
  std::string id;
  std::string kind;
  std::string title;
  std::string body;
  std::string data = "{}";
  std::optional<std::vector<std::uint8_t>> sealed;
  std::string tags = "[]";
  bool pinned = false;
  bool archived = false;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::int64_t deleted_at = 0;
};

// The columns of a whole row, in the order `read_item_row` takes them from a statement's row.
inline constexpr const char* kItemColumns =
    "id, kind, title, body, data, sealed, tags, pinned, archived, created_at, updated_at, deleted_at";
[[nodiscard]] Result<ItemRow> read_item_row(const core::Stmt& s);

[[nodiscard]] Result<std::optional<ItemRow>> get_item_row(core::Db& db, const std::string& id);
// Every row, binned ones included, newest update first.
[[nodiscard]] Result<std::vector<ItemRow>> load_item_rows(core::Db& db);
// Inserts, then indexes, in one transaction.
[[nodiscard]] Status insert_item_row(core::Db& db, const ItemRow& row);
// Rewrites every column but id and created_at, with its index entry taken out before and made after.
[[nodiscard]] Status update_item_row(core::Db& db, const ItemRow& row);
// Adds the entry of the item's row as it now stands, `row` being what was just written; binned,
// secret and sealed rows get none.
[[nodiscard]] Status index_item(core::Db& db, const ItemRow& row);
[[nodiscard]] Status index_item(core::Db& db, const std::string& id);
// Removes the item's entry; called before its row changes or goes (the index reads the row back).
[[nodiscard]] Status unindex_item(core::Db& db, const std::string& id);
// Removes index entries whose item row is gone.
[[nodiscard]] Status purge_orphan_fts_rows(core::Db& db);

}  // namespace vesk::store
