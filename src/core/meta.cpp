/*
 * Reads, upserts and deletes single rows of the meta table through cached prepared statements.
 * Errors from preparing, stepping or reading a column go back to the caller unchanged.
 */
#include "core/meta.hpp"

#include <sqlite3.h>

#include "core/db.hpp"

namespace vesk::core {

Result<std::optional<std::vector<std::uint8_t>>> meta_get(Db& db, const std::string& key) {
  auto stmt = db.prepare_cached("SELECT value FROM meta WHERE key = ?1");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, key);
  auto row = stmt->step();
  if (!row) return fail(row.error());
  // A missing key is a success holding an empty optional, so callers can tell it from a failed
  // query.
  if (!*row) return std::optional<std::vector<std::uint8_t>>{};
  auto value = stmt->blob(0);
  if (!value) return fail(value.error());
  return std::optional<std::vector<std::uint8_t>>(std::move(*value));
}

Status meta_set(Db& db, const std::string& key, std::span<const std::uint8_t> value) {
  auto stmt = db.prepare_cached(
      "INSERT INTO meta (key, value) VALUES (?1, ?2)\n         ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, key).bind_blob(2, value);
  return stmt->run();
}

Status meta_set(Db& db, const std::string& key, const std::string& text) {
  // Goes through the byte overload so that text is bound as a BLOB too; meta_get refuses a value
  // of another type.
  return meta_set(db, key, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Status meta_delete(Db& db, const std::string& key) {
  auto stmt = db.prepare_cached("DELETE FROM meta WHERE key = ?1");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, key);
  return stmt->run();
}

}  // namespace vesk::core
