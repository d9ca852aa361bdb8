#include "store/schema.hpp"

#include "core/db.hpp"
#include "core/meta.hpp"
#include "store/item_index_keys.hpp"
#include "store/item_row.hpp"
#include "store/welcome.hpp"
#include "util/random.hpp"

namespace vesk::store {
namespace {

constexpr const char* kSchema =
    "\nCREATE TABLE IF NOT EXISTS items (\n"
    "  id          TEXT PRIMARY KEY,\n"
    "  kind        TEXT NOT NULL,\n"
    "  title       TEXT NOT NULL DEFAULT '',\n"
    "  body        TEXT NOT NULL DEFAULT '',\n"
    "  data        TEXT NOT NULL DEFAULT '{}',\n"
    "  sealed      BLOB,\n"
    "  tags        TEXT NOT NULL DEFAULT '[]',\n"
    "  pinned      INTEGER NOT NULL DEFAULT 0,\n"
    "  archived    INTEGER NOT NULL DEFAULT 0,\n"
    "  created_at  INTEGER NOT NULL,\n"
    "  updated_at  INTEGER NOT NULL,\n"
    "  deleted_at  INTEGER NOT NULL DEFAULT 0,\n"
    "  fts_rowid   INTEGER\n"
    ");\n"
    "CREATE INDEX IF NOT EXISTS items_kind ON items(kind);\n"
    "\n"
    "CREATE TABLE IF NOT EXISTS links (\n"
    "  a           TEXT NOT NULL REFERENCES items(id) ON DELETE CASCADE,\n"
    "  b           TEXT NOT NULL REFERENCES items(id) ON DELETE CASCADE,\n"
    "  created_at  INTEGER NOT NULL,\n"
    "  PRIMARY KEY (a, b)\n"
    ");\n"
    "\n"
    "CREATE TABLE IF NOT EXISTS meta (\n"
    "  key    TEXT PRIMARY KEY,\n"
    "  value  BLOB NOT NULL\n"
    ");\n";

constexpr const char* kFullText =
    "CREATE VIRTUAL TABLE IF NOT EXISTS items_fts USING fts5(\n"
    "            id UNINDEXED, kind UNINDEXED, title, body, tags, tokenize = 'unicode61 remove_diacritics 2');\n"
    "         CREATE VIRTUAL TABLE IF NOT EXISTS sessions_fts USING fts5(\n"
    "            file UNINDEXED, title, body, tokenize = 'unicode61 remove_diacritics 2');\n"
    "         CREATE TABLE IF NOT EXISTS session_index (\n"
    "            file   TEXT PRIMARY KEY,\n"
    "            mtime  INTEGER NOT NULL,\n"
    "            len    INTEGER NOT NULL\n"
    "         );";

const std::string kOne = "1";

Status add_column_if_missing(Db& db, const std::string& column, const std::string& declaration) {
  auto stmt = db.prepare("PRAGMA table_info(items)");
  if (!stmt) return fail(stmt.error());
  for (;;) {
    auto has = stmt->step();
    if (!has) return fail(has.error());
    if (!*has) break;
    auto name = stmt->text(1);
    if (!name) return fail(name.error());
    if (*name == column) return {};
  }
  return db.exec("ALTER TABLE items ADD COLUMN " + column + " " + declaration);
}

// Older files have neither the index key column nor its index; their rows get their keys from the
// entries already in the index once it exists.
Status add_index_keys(Db& db) {
  if (auto ok = add_column_if_missing(db, "fts_rowid", "INTEGER"); !ok) return ok;
  return db.exec("CREATE UNIQUE INDEX IF NOT EXISTS items_fts_rowid ON items(fts_rowid)");
}

Status build_index_once(Db& db) {
  auto flag = meta_get(db, "fts_built_v1");
  if (!flag) return fail(flag.error());
  if (flag->has_value()) return {};
  if (auto ok = db.exec("DELETE FROM items_fts"); !ok) return ok;
  auto rows = load_item_rows(db);
  if (!rows) return fail(rows.error());
  for (const auto& row : *rows)
    if (auto ok = index_item(db, row); !ok) return ok;
  return meta_set(db, "fts_built_v1", kOne);
}

Status seed_once(Db& db, std::int64_t now_ms) {
  auto flag = meta_get(db, "seeded");
  if (!flag) return fail(flag.error());
  if (flag->has_value()) return {};
  ItemRow row;
  row.id = util::new_id();
  row.kind = "note";
  row.title = kWelcomeTitle;
  row.body = kWelcomeBody;
  row.tags = "[\"vesk\"]";
  row.pinned = true;
  row.created_at = row.updated_at = now_ms;
  if (auto ok = insert_item_row(db, row); !ok) return ok;
  return meta_set(db, "seeded", kOne);
}

}  // namespace

Result<Db> open_db(const std::string& path, std::int64_t now_ms) {
  auto db = Db::open(path);
  if (!db) return db;
  auto prepare = [&]() -> Status {
    if (auto ok = db->exec("PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON; PRAGMA secure_delete = ON;"); !ok)
      return ok;
    // The default 2 MB page cache makes every search read the text index from the file again. No
    // mapping: a mapped file counts in full towards the program's resident size once the item
    // list has read it, while the cache stays bounded.
    if (auto ok = db->exec("PRAGMA cache_size = -8192; PRAGMA mmap_size = 0;"); !ok) return ok;
    if (auto ok = db->exec(kSchema); !ok) return ok;
    if (auto ok = add_column_if_missing(*db, "deleted_at", "INTEGER NOT NULL DEFAULT 0"); !ok) return ok;
    if (auto ok = add_index_keys(*db); !ok) return ok;
    if (auto ok = db->exec(kFullText); !ok) return ok;
    if (auto ok = align_fts_rowids_if_needed(*db); !ok) return ok;
    if (auto ok = build_index_once(*db); !ok) return ok;
    return seed_once(*db, now_ms);
  };
  if (auto ok = prepare(); !ok) {
    db->close();
    return fail(ok.error());
  }
  return db;
}

}  // namespace vesk::store
