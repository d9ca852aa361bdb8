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

// The rows the item text index holds, with their tags as one line of words. The index keeps no
// copy of its own: it reads title, body and tags from here, by the key each row keeps.
constexpr const char* kIndexSource =
    "CREATE VIEW IF NOT EXISTS items_fts_source AS\n"
    "  SELECT fts_rowid, id, kind, title, body,\n"
    "         CASE WHEN json_valid(tags) AND json_type(tags) = 'array'\n"
    "                   AND NOT EXISTS (SELECT 1 FROM json_each(items.tags) WHERE type <> 'text')\n"
    "              THEN coalesce((SELECT group_concat(value, ' ') FROM json_each(items.tags)), '')\n"
    "              ELSE '' END AS tags\n"
    "    FROM items WHERE deleted_at = 0 AND kind <> 'secret' AND sealed IS NULL";

constexpr const char* kItemIndex =
    "CREATE VIRTUAL TABLE IF NOT EXISTS items_fts USING fts5(\n"
    "            id UNINDEXED, kind UNINDEXED, title, body, tags, content = 'items_fts_source',\n"
    "            content_rowid = 'fts_rowid', tokenize = 'unicode61 remove_diacritics 2')";

constexpr const char* kSessionIndex =
    "CREATE VIRTUAL TABLE IF NOT EXISTS sessions_fts USING fts5(\n"
    "            file UNINDEXED, title, body, tokenize = 'unicode61 remove_diacritics 2');\n"
    "         CREATE TABLE IF NOT EXISTS session_index (\n"
    "            file   TEXT PRIMARY KEY,\n"
    "            mtime  INTEGER NOT NULL,\n"
    "            len    INTEGER NOT NULL\n"
    "         );";

const std::string kOne = "1";

Status add_column_if_missing(core::Db& db, const std::string& column, const std::string& declaration) {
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

// Older files have neither the index key column nor its index.
Status add_index_keys(core::Db& db) {
  if (auto ok = add_column_if_missing(db, "fts_rowid", "INTEGER"); !ok) return ok;
  return db.exec("CREATE UNIQUE INDEX IF NOT EXISTS items_fts_rowid ON items(fts_rowid)");
}

// SQLite keeps a view's or table's text as written, less "IF NOT EXISTS".
std::string stored_form(std::string_view create) {
  std::string out(create);
  if (const auto at = out.find("IF NOT EXISTS "); at != std::string::npos) out.erase(at, 14);
  return out;
}

Result<std::optional<std::string>> stored_sql(core::Db& db, const std::string& name) {
  auto stmt = db.prepare("SELECT sql FROM sqlite_master WHERE name = ?1");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, name);
  auto has = stmt->step();
  if (!has) return fail(has.error());
  if (!*has) return std::optional<std::string>{};
  auto sql = stmt->text(0);
  if (!sql) return fail(sql.error());
  return std::optional<std::string>(std::move(*sql));
}

// Makes the item index as this version keeps it. Files of older versions hold an index with its own
// copy of every title, body and tags; a view or index that is not ours (a restored copy) is made
// again. Either way the index is then built from the rows, once, in one transaction.
Status bring_item_index_up_to_date(core::Db& db) {
  auto view = stored_sql(db, "items_fts_source");
  if (!view) return fail(view.error());
  auto index = stored_sql(db, "items_fts");
  if (!index) return fail(index.error());
  auto legacy = stored_sql(db, "items_fts_content");
  if (!legacy) return fail(legacy.error());
  const bool fresh = !*view && !*index;
  if (*view == stored_form(kIndexSource) && *index == stored_form(kItemIndex) && !*legacy) return {};
  auto tx = core::Transaction::begin(db);
  if (!tx) return fail(tx.error());
  if (auto ok = db.exec("DROP TABLE IF EXISTS items_fts; DROP TABLE IF EXISTS items_fts_content;"
                        " DROP VIEW IF EXISTS items_fts_source");
      !ok)
    return ok;
  if (auto ok = db.exec(kIndexSource); !ok) return ok;
  if (auto ok = db.exec(kItemIndex); !ok) return ok;
  // A new file is indexed by the one-time build below, which also sets its flag.
  if (!fresh) {
    if (auto ok = rebuild_item_index(db); !ok) return ok;
  }
  return tx->commit();
}

Status build_index_once(core::Db& db) {
  auto flag = core::meta_get(db, "fts_built_v1");
  if (!flag) return fail(flag.error());
  if (flag->has_value()) return {};
  if (auto ok = rebuild_item_index(db); !ok) return ok;
  return core::meta_set(db, "fts_built_v1", kOne);
}

Status seed_once(core::Db& db, std::int64_t now_ms) {
  auto flag = core::meta_get(db, "seeded");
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
  return core::meta_set(db, "seeded", kOne);
}

}  // namespace

Result<core::Db> open_db(const std::string& path, std::int64_t now_ms) {
  auto db = core::Db::open(path);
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
    // The start's purge of old bin entries and the bin's reads find their rows without a scan.
    if (auto ok = db->exec("CREATE INDEX IF NOT EXISTS items_deleted_at ON items(deleted_at)"); !ok) return ok;
    if (auto ok = add_index_keys(*db); !ok) return ok;
    if (auto ok = bring_item_index_up_to_date(*db); !ok) return ok;
    if (auto ok = db->exec(kSessionIndex); !ok) return ok;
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
