/*
 * Keeps unordered item pairs in the links table and writes them as JSON. Adding and removing both
 * put their ids in order first, so a pair given either way round reaches the same row, and
 * links_change builds on the two inside one transaction. The reads share read_links, which expects
 * a, b and created_at in that column order. Nothing here locks; the caller holds the db mutex.
 */
#include "store/links.hpp"

#include <filesystem>

#include "core/db.hpp"
#include "store/row_reader.hpp"
#include "util/json.hpp"
#include "util/unicode.hpp"

namespace vesk::store {
namespace {

// std::string compares as unsigned bytes, and a prefix sorts first.
void order(std::string& a, std::string& b) {
  if (b < a) std::swap(a, b);
}

Result<std::vector<Link>> read_links(core::Stmt& stmt) {
  std::vector<Link> links;
  for (;;) {
    auto has = stmt.step();
    if (!has) return fail(has.error());
    if (!*has) break;
    RowReader r(stmt);
    std::string a = r.text();
    std::string b = r.text();
    const std::int64_t at = r.integer();
    if (auto ok = r.status(); !ok) return fail(ok.error());
    links.push_back(Link{std::move(a), std::move(b), at});
  }
  return links;
}

}  // namespace

Status link_add(core::Db& db, std::string a, std::string b, std::int64_t now_ms) {
  if (a == b) return fail_message("An item can't link to itself.");
  order(a, b);
  // OR IGNORE passes over a pair already stored, which keeps its created_at, but SQLite does not
  // apply it to foreign keys, so an unknown id still fails.
  auto stmt = db.prepare_cached("INSERT OR IGNORE INTO links (a, b, created_at) VALUES (?1, ?2, ?3)");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, a).bind(2, b).bind(3, now_ms);
  return stmt->run();
}

Status link_remove(core::Db& db, std::string a, std::string b) {
  order(a, b);
  auto stmt = db.prepare_cached("DELETE FROM links WHERE a = ?1 AND b = ?2");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, a).bind(2, b);
  return stmt->run();
}

Result<std::vector<Link>> links_list(core::Db& db) {
  auto stmt = db.prepare_cached("SELECT a, b, created_at FROM links");
  if (!stmt) return fail(stmt.error());
  return read_links(*stmt);
}

Result<std::vector<Link>> links_of(core::Db& db, const std::string& id) {
  auto stmt = db.prepare_cached("SELECT a, b, created_at FROM links WHERE a = ?1 OR b = ?1");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, id);
  return read_links(*stmt);
}

Result<std::vector<Link>> links_change(core::Db& db, const std::string& a, const std::vector<std::string>& add,
                                       const std::vector<std::string>& remove, std::int64_t now_ms) {
  // All adds are checked before the transaction begins, so a self link late in the list is refused
  // before any write.
  for (const auto& b : add)
    if (b == a) return fail_message("An item can't link to itself.");
  auto tx = core::Transaction::begin(db);
  if (!tx) return fail(tx.error());
  for (const auto& b : add)
    if (auto ok = link_add(db, a, b, now_ms); !ok) return fail(ok.error());
  // Removes run after the adds, so an id in both lists ends up unlinked.
  for (const auto& b : remove)
    if (auto ok = link_remove(db, a, b); !ok) return fail(ok.error());
  // Read before the commit, so a failed read also undoes the changes.
  auto links = links_of(db, a);
  if (!links) return links;
  if (auto ok = tx->commit(); !ok) return fail(ok.error());
  return links;
}

std::string links_to_json(const std::vector<Link>& links) {
  std::string out = "[";
  for (std::size_t i = 0; i < links.size(); ++i) {
    if (i) out += ',';
    out += "{\"a\":" + util::json_quote(links[i].a) + ",\"b\":" + util::json_quote(links[i].b) +
           ",\"createdAt\":" + std::to_string(links[i].created_at) + "}";
  }
  return out + "]";
}

std::string db_info_json(const std::string& db_path) {
  std::error_code ec;
  // The error_code overload does not throw; on failure its return value is no size, so 0 is
  // written instead.
  const auto size = std::filesystem::file_size(db_path, ec);
  return "{\"path\":" + util::json_quote(util::to_valid_utf8(db_path)) + ",\"size\":" + std::to_string(ec ? 0 : size) + "}";
}

}  // namespace vesk::store
