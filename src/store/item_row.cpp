#include "store/item_row.hpp"

#include <sqlite3.h>

#include <algorithm>

#include "core/db.hpp"
#include "store/item_index_keys.hpp"
#include "store/row_reader.hpp"

namespace vesk::store {
namespace {

std::string with_columns(const char* before, const char* after) {
  return std::string(before) + kItemColumns + after;
}

}  // namespace

Result<ItemRow> read_item_row(const core::Stmt& s) {
  ItemRow row;
  RowReader r(s);
  row.id = r.text();
  row.kind = r.text();
  row.title = r.text();
  row.body = r.text();
  row.data = r.text();
  row.sealed = r.blob_or_null();
  row.tags = r.text();
  row.pinned = r.flag();
  row.archived = r.flag();
  row.created_at = r.integer();
  row.updated_at = r.integer();
  row.deleted_at = r.integer();
  if (auto ok = r.status(); !ok) return fail(ok.error());
  return row;
}

namespace {

void bind_sealed(core::Stmt& s, int index, const std::optional<std::vector<std::uint8_t>>& sealed) {
  if (sealed) s.bind_blob_ref(index, *sealed);
  else s.bind_null(index);
}

}  // namespace

Result<std::optional<ItemRow>> get_item_row(core::Db& db, const std::string& id) {
  // Every column but the body, which is read on its own straight into the row's string: read as a
  // column, a body of many MB would be in memory twice at once.
  static const std::string sql = [] {
    std::string columns = kItemColumns;
    columns.replace(columns.find("body"), 4, "''");
    return "SELECT " + columns + ", rowid FROM items WHERE id = ?1";
  }();
  auto stmt = db.prepare_cached(sql);
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, id);
  auto has = stmt->step();
  if (!has) return fail(has.error());
  if (!*has) return std::optional<ItemRow>{};
  auto row = read_item_row(*stmt);
  if (!row) return fail(row.error());
  auto rowid = stmt->integer(12);
  if (!rowid) return fail(rowid.error());
  stmt->reset();
  auto body = db.read_value("items", "body", *rowid);
  if (!body) return fail(body.error());
  row->body = std::move(*body);
  return std::optional<ItemRow>(std::move(*row));
}

Result<std::vector<ItemRow>> load_item_rows(core::Db& db) {
  // Read in the table's order and sorted here: ORDER BY would copy every row, bodies and all, into
  // SQLite's sorter (and past its memory into a temporary file) before the first came back. Equal
  // times keep the table's order, as the sorter kept them.
  auto stmt = db.prepare_cached(with_columns("SELECT ", " FROM items"));
  if (!stmt) return fail(stmt.error());
  std::vector<ItemRow> rows;
  rows.reserve(256);
  for (;;) {
    auto has = stmt->step();
    if (!has) return fail(has.error());
    if (!*has) break;
    auto row = read_item_row(*stmt);
    if (!row) return fail(row.error());
    rows.push_back(std::move(*row));
  }
  std::stable_sort(rows.begin(), rows.end(), [](const ItemRow& a, const ItemRow& b) { return a.updated_at > b.updated_at; });
  return rows;
}

namespace {

// The row and its index entry are written together, and the index key is read and taken in the
// same write transaction: another process on the file can't take that key in between. Inside a
// caller's transaction, that one holds them.
template <class Body>
Status in_one_write(core::Db& db, Body&& body) {
  if (db.raw() != nullptr && sqlite3_get_autocommit(db.raw()) == 0) return body();
  auto tx = core::Transaction::begin(db);
  if (!tx) return fail(tx.error());
  if (auto ok = body(); !ok) return ok;
  return tx->commit();
}

Status insert_row(core::Db& db, const ItemRow& row) {
  auto key = next_fts_rowid(db);
  if (!key) return fail(key.error());
  auto stmt = db.prepare_cached(with_columns(
      "INSERT INTO items (", ", fts_rowid) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)"));
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, row.id).bind(2, row.kind).bind(3, row.title).bind_ref(4, row.body).bind(5, row.data);
  bind_sealed(*stmt, 6, row.sealed);
  stmt->bind(7, row.tags)
      .bind(8, std::int64_t{row.pinned})
      .bind(9, std::int64_t{row.archived})
      .bind(10, row.created_at)
      .bind(11, row.updated_at)
      .bind(12, row.deleted_at)
      .bind(13, *key);
  if (auto ok = stmt->run(); !ok) return ok;
  return index_item(db, row);
}

Status update_row(core::Db& db, const ItemRow& row) {
  if (auto ok = unindex_item(db, row.id); !ok) return ok;
  auto stmt = db.prepare_cached(
      "UPDATE items SET kind = ?2, title = ?3, body = ?4, data = ?5, sealed = ?6, tags = ?7,\n"
      "                          pinned = ?8, archived = ?9, updated_at = ?10, deleted_at = ?11\n"
      "         WHERE id = ?1");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, row.id).bind(2, row.kind).bind(3, row.title).bind_ref(4, row.body).bind(5, row.data);
  bind_sealed(*stmt, 6, row.sealed);
  stmt->bind(7, row.tags)
      .bind(8, std::int64_t{row.pinned})
      .bind(9, std::int64_t{row.archived})
      .bind(10, row.updated_at)
      .bind(11, row.deleted_at);
  if (auto ok = stmt->run(); !ok) return ok;
  return index_item(db, row);
}

}  // namespace

Status insert_item_row(core::Db& db, const ItemRow& row) {
  return in_one_write(db, [&] { return insert_row(db, row); });
}

Status update_item_row(core::Db& db, const ItemRow& row) {
  return in_one_write(db, [&] { return update_row(db, row); });
}

Status unindex_item(core::Db& db, const std::string& id) { return remove_index_entry(db, id); }

Status index_item(core::Db& db, const ItemRow& row) { return add_index_entry(db, row.id, row.title, row.body); }

Status index_item(core::Db& db, const std::string& id) { return add_index_entry(db, id); }

Status purge_orphan_fts_rows(core::Db& db) { return drop_orphan_index_entries(db); }

}  // namespace vesk::store
