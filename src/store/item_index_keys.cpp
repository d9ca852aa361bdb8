#include "store/item_index_keys.hpp"

#include <sqlite3.h>

#include <algorithm>

#include "core/db.hpp"

namespace vesk::store {
namespace {

// The first column of the first row; nothing for no row or NULL.
Result<std::optional<std::int64_t>> first_integer(core::Stmt& stmt) {
  auto has = stmt.step();
  if (!has) return fail(has.error());
  if (!*has || stmt.column_type(0) == SQLITE_NULL) return std::optional<std::int64_t>{};
  auto value = stmt.integer(0);
  if (!value) return fail(value.error());
  return std::optional<std::int64_t>(*value);
}

Result<std::optional<std::int64_t>> single_integer(core::Db& db, const std::string& sql) {
  auto stmt = db.prepare_cached(sql);
  if (!stmt) return fail(stmt.error());
  return first_integer(*stmt);
}

Result<bool> exists(core::Db& db, const std::string& sql, std::int64_t key) {
  auto stmt = db.prepare_cached(sql);
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, key);
  auto found = first_integer(*stmt);
  if (!found) return fail(found.error());
  return found->has_value();
}

// The index keeps one size row per entry, so this asks the index itself, never the view.
Result<bool> has_entry(core::Db& db, std::int64_t key) {
  return exists(db, "SELECT 1 FROM items_fts_docsize WHERE id = ?1", key);
}

Result<bool> indexable(core::Db& db, std::int64_t key) {
  return exists(db, "SELECT 1 FROM items_fts_source WHERE fts_rowid = ?1", key);
}

Status set_key(core::Db& db, const std::string& id, std::int64_t rowid) {
  auto stmt = db.prepare_cached("UPDATE items SET fts_rowid = ?2 WHERE id = ?1");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, id).bind(2, rowid);
  return stmt->run();
}

}  // namespace

Result<std::optional<std::int64_t>> item_fts_rowid(core::Db& db, const std::string& id) {
  auto stmt = db.prepare_cached("SELECT fts_rowid FROM items WHERE id = ?1");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, id);
  return first_integer(*stmt);
}

Result<std::int64_t> next_fts_rowid(core::Db& db) {
  // Both reads walk an index from its end; an entry whose row is gone still holds its rowid.
  auto keys = single_integer(db, "SELECT max(fts_rowid) FROM items");
  if (!keys) return fail(keys.error());
  auto entries = single_integer(db, "SELECT max(id) FROM items_fts_docsize");
  if (!entries) return fail(entries.error());
  return std::max(keys->value_or(0), entries->value_or(0)) + 1;
}

Result<std::int64_t> assign_fts_rowid(core::Db& db, const std::string& id) {
  auto key = next_fts_rowid(db);
  if (!key) return fail(key.error());
  if (auto ok = set_key(db, id, *key); !ok) return fail(ok.error());
  return *key;
}

Status give_rows_keys(core::Db& db) {
  auto next = next_fts_rowid(db);
  if (!next) return fail(next.error());
  // Distinct rowids give distinct keys, all above every key and entry already there.
  auto stmt = db.prepare("UPDATE items SET fts_rowid = ?1 + rowid WHERE fts_rowid IS NULL");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, *next);
  return stmt->run();
}

Status remove_index_entry(core::Db& db, const std::string& id) {
  auto key = item_fts_rowid(db, id);
  if (!key) return fail(key.error());
  if (!*key) {
    // No key to find the entry by: if the row is gone, its entry may be left behind.
    auto row = db.prepare_cached("SELECT 1 FROM items WHERE id = ?1");
    if (!row) return fail(row.error());
    row->bind(1, id);
    auto found = row->step();
    if (!found) return fail(found.error());
    return *found ? Status{} : drop_orphan_index_entries(db);
  }
  auto entry = has_entry(db, **key);
  if (!entry) return fail(entry.error());
  if (!*entry) return {};
  auto readable = indexable(db, **key);
  if (!readable) return fail(readable.error());
  if (!*readable) return rebuild_item_index(db);
  // The index reads the row's columns from the view to know which words to take out.
  auto stmt = db.prepare_cached("DELETE FROM items_fts WHERE rowid = ?1");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, **key);
  return stmt->run();
}

namespace {

// The key the item's new entry goes at, given to the row when it has none; nothing once the index
// has been built again instead: an entry still there was not removed before its row changed, and
// its old words are unknown.
Result<std::optional<std::int64_t>> key_for_new_entry(core::Db& db, const std::string& id) {
  auto key = item_fts_rowid(db, id);
  if (!key) return fail(key.error());
  if (!*key) {
    auto fresh = assign_fts_rowid(db, id);
    if (!fresh) return fail(fresh.error());
    return std::optional<std::int64_t>(*fresh);
  }
  auto entry = has_entry(db, **key);
  if (!entry) return fail(entry.error());
  if (!*entry) return key;
  if (auto ok = rebuild_item_index(db); !ok) return fail(ok.error());
  return std::optional<std::int64_t>{};
}

}  // namespace

Status add_index_entry(core::Db& db, const std::string& id, const std::string& title, const std::string& body) {
  auto key = key_for_new_entry(db, id);
  if (!key) return fail(key.error());
  if (!*key) return {};
  // The view says whether the row is indexable and gives its tags as the removal will read them.
  std::string tags;
  {
    auto stmt = db.prepare_cached("SELECT tags FROM items_fts_source WHERE fts_rowid = ?1");
    if (!stmt) return fail(stmt.error());
    stmt->bind(1, **key);
    auto has = stmt->step();
    if (!has) return fail(has.error());
    if (!*has) return {};
    auto text = stmt->text(0);
    if (!text) return fail(text.error());
    tags = std::move(*text);
  }
  // Title and body are the caller's, as just written: bound in place, a body of many MB is
  // neither read back nor copied.
  auto stmt = db.prepare_cached("INSERT INTO items_fts (rowid, title, body, tags) VALUES (?1, ?2, ?3, ?4)");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, **key).bind_ref(2, title).bind_ref(3, body).bind(4, std::string_view(tags));
  return stmt->run();
}

Status add_index_entry(core::Db& db, const std::string& id) {
  auto key = key_for_new_entry(db, id);
  if (!key) return fail(key.error());
  if (!*key) return {};
  // Straight from the view inside SQLite: the body never comes out into a string of ours.
  auto stmt = db.prepare_cached(
      "INSERT INTO items_fts (rowid, title, body, tags)\n"
      "  SELECT fts_rowid, title, body, tags FROM items_fts_source WHERE fts_rowid = ?1");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, **key);
  return stmt->run();
}

Status rebuild_item_index(core::Db& db) {
  if (auto ok = db.exec("INSERT INTO items_fts (items_fts) VALUES ('delete-all')"); !ok) return ok;
  if (auto ok = give_rows_keys(db); !ok) return ok;
  return db.exec(
      "INSERT INTO items_fts (rowid, id, kind, title, body, tags)\n"
      "  SELECT fts_rowid, id, kind, title, body, tags FROM items_fts_source");
}

Status drop_orphan_index_entries(core::Db& db) {
  // Asked of the key index alone: the view's conditions sit in columns after the body, which a
  // note of many MB keeps in a long chain of pages.
  auto orphan = single_integer(db,
                               "SELECT 1 FROM items_fts_docsize AS d\n"
                               "  WHERE NOT EXISTS (SELECT 1 FROM items WHERE fts_rowid = d.id) LIMIT 1");
  if (!orphan) return fail(orphan.error());
  return *orphan ? rebuild_item_index(db) : Status{};
}

}  // namespace vesk::store
