#include "store/item_index_keys.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <vector>

#include "core/db.hpp"
#include "store/row_reader.hpp"

namespace vesk::store {
namespace {

// The first column of the first row; nothing for no row or NULL.
Result<std::optional<std::int64_t>> first_integer(Stmt& stmt) {
  auto has = stmt.step();
  if (!has) return fail(has.error());
  if (!*has || stmt.column_type(0) == SQLITE_NULL) return std::optional<std::int64_t>{};
  auto value = stmt.integer(0);
  if (!value) return fail(value.error());
  return std::optional<std::int64_t>(*value);
}

Result<std::optional<std::int64_t>> single_integer(Db& db, const std::string& sql) {
  auto stmt = db.prepare_cached(sql);
  if (!stmt) return fail(stmt.error());
  return first_integer(*stmt);
}

// The id of the entry at `rowid`, or nothing when there is none.
Result<std::optional<std::string>> entry_id_at(Db& db, std::int64_t rowid) {
  auto stmt = db.prepare_cached("SELECT id FROM items_fts WHERE rowid = ?1");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, rowid);
  auto has = stmt->step();
  if (!has) return fail(has.error());
  if (!*has) return std::optional<std::string>{};
  auto id = stmt->text(0);
  if (!id) return fail(id.error());
  return std::optional<std::string>(std::move(*id));
}

Status delete_entry_at(Db& db, std::int64_t rowid) {
  auto stmt = db.prepare_cached("DELETE FROM items_fts WHERE rowid = ?1");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, rowid);
  return stmt->run();
}

Status set_key(Db& db, const std::string& id, std::int64_t rowid) {
  auto stmt = db.prepare_cached("UPDATE items SET fts_rowid = ?2 WHERE id = ?1");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, id).bind(2, rowid);
  return stmt->run();
}

Status align_inside(Db& db) {
  // One pass over the index: the first entry of each id, and the rowids of its duplicates.
  std::map<std::string, std::int64_t> first;
  std::vector<std::int64_t> duplicates;
  std::int64_t highest = 0;
  {
    auto stmt = db.prepare("SELECT rowid, id FROM items_fts ORDER BY rowid");
    if (!stmt) return fail(stmt.error());
    for (;;) {
      auto has = stmt->step();
      if (!has) return fail(has.error());
      if (!*has) break;
      RowReader read(*stmt);
      const std::int64_t rowid = read.integer();
      std::string id = read.text();
      if (auto ok = read.status(); !ok) return ok;
      highest = std::max(highest, rowid);
      if (!first.emplace(std::move(id), rowid).second) duplicates.push_back(rowid);
    }
  }
  for (const auto rowid : duplicates)
    if (auto ok = delete_entry_at(db, rowid); !ok) return ok;
  if (auto ok = db.exec("UPDATE items SET fts_rowid = NULL"); !ok) return ok;
  for (const auto& [id, rowid] : first)
    if (auto ok = set_key(db, id, rowid); !ok) return ok;
  std::vector<std::string> keyless;
  {
    auto stmt = db.prepare("SELECT id FROM items WHERE fts_rowid IS NULL ORDER BY rowid");
    if (!stmt) return fail(stmt.error());
    for (;;) {
      auto has = stmt->step();
      if (!has) return fail(has.error());
      if (!*has) break;
      auto id = stmt->text(0);
      if (!id) return fail(id.error());
      keyless.push_back(std::move(*id));
    }
  }
  for (const auto& id : keyless)
    if (auto ok = set_key(db, id, ++highest); !ok) return ok;
  return {};
}

}  // namespace

Result<std::optional<std::int64_t>> item_fts_rowid(Db& db, const std::string& id) {
  auto stmt = db.prepare_cached("SELECT fts_rowid FROM items WHERE id = ?1");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, id);
  return first_integer(*stmt);
}

Result<std::int64_t> next_fts_rowid(Db& db) {
  // Both reads walk an index from its end; an entry whose row is gone still holds its rowid.
  auto keys = single_integer(db, "SELECT max(fts_rowid) FROM items");
  if (!keys) return fail(keys.error());
  auto entries = single_integer(db, "SELECT rowid FROM items_fts ORDER BY rowid DESC LIMIT 1");
  if (!entries) return fail(entries.error());
  return std::max(keys->value_or(0), entries->value_or(0)) + 1;
}

Result<std::int64_t> assign_fts_rowid(Db& db, const std::string& id) {
  auto key = next_fts_rowid(db);
  if (!key) return fail(key.error());
  if (auto ok = set_key(db, id, *key); !ok) return fail(ok.error());
  return *key;
}

Status remove_index_entry(Db& db, const std::string& id) {
  auto key = item_fts_rowid(db, id);
  if (!key) return fail(key.error());
  if (*key) {
    auto at = entry_id_at(db, **key);
    if (!at) return fail(at.error());
    if (!*at) return {};  // the item has no entry
    if (**at == id) return delete_entry_at(db, **key);
    // Another item's entry sits at this key: the mapping is out of step, so rebuild it from the index.
    if (auto ok = align_fts_rowids(db); !ok) return ok;
    key = item_fts_rowid(db, id);
    if (!key) return fail(key.error());
    if (!*key) return {};
    at = entry_id_at(db, **key);
    if (!at) return fail(at.error());
    if (*at && **at == id) return delete_entry_at(db, **key);
    return {};
  }
  auto stmt = db.prepare_cached("DELETE FROM items_fts WHERE id = ?1");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, id);
  return stmt->run();
}

Status align_fts_rowids(Db& db) {
  if (auto ok = db.exec("SAVEPOINT align_fts_rowids"); !ok) return ok;
  auto ok = align_inside(db);
  if (!ok) (void)db.exec("ROLLBACK TO align_fts_rowids");
  (void)db.exec("RELEASE align_fts_rowids");
  return ok;
}

Status align_fts_rowids_if_needed(Db& db) {
  auto keyless = single_integer(db, "SELECT 1 FROM items WHERE fts_rowid IS NULL LIMIT 1");
  if (!keyless) return fail(keyless.error());
  if (!*keyless) return {};
  return align_fts_rowids(db);
}

}  // namespace vesk::store
