#include "search/session_index.hpp"

#include <algorithm>
#include <mutex>
#include <tuple>

#include "agents/project_folder.hpp"
#include "core/db.hpp"
#include "store/row_reader.hpp"
#include "util/json.hpp"

#include <nlohmann/json.hpp>

namespace vesk::search {
namespace {

struct Indexed {
  std::int64_t mtime = 0;
  std::int64_t len = 0;
  std::string title;
  std::uint64_t round = 0;  // the last refresh that listed the file
};

// `file` is an unindexed column: deleting by it scans the whole table, so rows go by rowid.
using RowIds = std::map<std::string, std::vector<std::int64_t>>;

// What the two tables held after the last refresh. Nothing but the refresh writes them, so while
// the connection is the same and made no change since, reading them again gives this back.
struct Memo {
  std::mutex mu;
  std::uint64_t serial = 0;  // 0: nothing remembered
  std::int64_t changes = 0;
  std::map<std::string, Indexed> state;
  RowIds rowids;
  std::uint64_t round = 0;
};

Memo& memo() {
  static Memo m;
  return m;
}

// Both tables read once and joined here: the join in SQL would scan sessions_fts once per row.
Result<std::map<std::string, Indexed>> previous_state(core::Db& db, RowIds& rowids) {
  std::map<std::string, std::string> titles;
  {
    // Straight from the index's content table: a scan of sessions_fts itself would load every
    // session's body too.
    auto stmt = db.prepare("SELECT c0, c1, id FROM sessions_fts_content");
    if (!stmt) return fail(stmt.error());
    for (;;) {
      auto has = stmt->step();
      if (!has) return fail(has.error());
      if (!*has) break;
      store::RowReader r(*stmt);
      std::string file = r.text();
      std::string title = r.text();
      const std::int64_t rowid = r.integer();
      if (auto ok = r.status(); !ok) return fail(ok.error());
      rowids[file].push_back(rowid);
      // Where a file has two rows, the SQL join would give the last one the scan meets.
      titles[file] = std::move(title);
    }
  }
  std::map<std::string, Indexed> previous;
  auto stmt = db.prepare("SELECT file, mtime, len FROM session_index");
  if (!stmt) return fail(stmt.error());
  for (;;) {
    auto has = stmt->step();
    if (!has) return fail(has.error());
    if (!*has) break;
    store::RowReader r(*stmt);
    std::string file = r.text();
    const std::int64_t mtime = r.integer();
    const std::int64_t len = r.integer();
    if (auto ok = r.status(); !ok) return fail(ok.error());
    auto t = titles.find(file);
    previous[file] = Indexed{mtime, len, t == titles.end() ? std::string() : t->second};
  }
  return previous;
}

Status delete_text_rows(core::Db& db, RowIds& rowids, const std::string& file) {
  auto it = rowids.find(file);
  if (it == rowids.end()) return {};
  auto stmt = db.prepare_cached("DELETE FROM sessions_fts WHERE rowid = ?1");
  if (!stmt) return fail(stmt.error());
  for (auto rowid : it->second) {
    stmt->reset();
    stmt->bind(1, rowid);
    if (auto ok = stmt->run(); !ok) return ok;
  }
  rowids.erase(it);
  return {};
}

Status run(core::Db& db, const char* sql, const std::vector<std::string>& texts, const std::vector<std::int64_t>& numbers = {}) {
  auto stmt = db.prepare_cached(sql);
  if (!stmt) return fail(stmt.error());
  int i = 1;
  for (const auto& t : texts) stmt->bind(i++, t);
  for (auto n : numbers) stmt->bind(i++, n);
  return stmt->run();
}

}  // namespace

namespace {

// A batch is written in one short transaction: bounded by its text, since tokenising the text is
// most of a write's cost, and by count, for the many tiny sessions.
constexpr std::size_t kBatchTextBytes = 192 * 1024;
constexpr std::size_t kBatchSessions = 32;
// A restore swapping the database mid-refresh sends it back to the start; after this many it gives up.
constexpr int kRestarts = 3;

struct Pending {
  const core::SessionSummary* session;
  std::string text;
};

Status write_batch(core::Db& db, RowIds& rowids, std::map<std::string, Indexed>& previous, std::vector<Pending>& batch,
                   std::uint64_t round) {
  core::UncountedChanges uncounted(db);
  auto tx = core::Transaction::begin(db);
  if (!tx) return fail(tx.error());
  for (const auto& [s, text] : batch) {
    if (auto ok = delete_text_rows(db, rowids, s->file); !ok) return ok;
    if (auto ok = run(db, "INSERT INTO sessions_fts (file, title, body) VALUES (?1, ?2, ?3)", {s->file, s->title, text}); !ok)
      return ok;
    rowids[s->file] = {db.last_insert_rowid()};
    if (auto ok = run(db,
                      "INSERT INTO session_index (file, mtime, len) VALUES (?1, ?2, ?3)\n"
                      "         ON CONFLICT(file) DO UPDATE SET mtime = excluded.mtime, len = excluded.len",
                      {s->file}, {s->updated_at, static_cast<std::int64_t>(s->size)});
        !ok)
      return ok;
    previous[s->file] = Indexed{s->updated_at, static_cast<std::int64_t>(s->size), s->title, round};
  }
  batch.clear();
  return tx->commit();
}

Status drop_unlisted(core::Db& db, RowIds& rowids, std::map<std::string, Indexed>& previous, std::uint64_t round) {
  if (std::all_of(previous.begin(), previous.end(), [&](const auto& e) { return e.second.round == round; })) return {};
  core::UncountedChanges uncounted(db);
  auto tx = core::Transaction::begin(db);
  if (!tx) return fail(tx.error());
  for (auto it = previous.begin(); it != previous.end();) {
    if (it->second.round == round) {
      ++it;
      continue;
    }
    if (auto ok = delete_text_rows(db, rowids, it->first); !ok) return ok;
    if (auto ok = run(db, "DELETE FROM session_index WHERE file = ?1", {it->first}); !ok) return ok;
    it = previous.erase(it);
  }
  return tx->commit();
}

}  // namespace

Result<LiveSessions> refresh_session_index(const WithDb& with_db, const std::vector<core::SessionSummary>& sessions,
                                           const SessionTextFn& text_of) {
  Memo& m = memo();
  // Serialises refreshes, not the database: it is taken before db and never while db is held.
  std::lock_guard<std::mutex> hold(m.mu);
  for (int attempt = 0;; ++attempt) {
    std::map<std::string, Indexed> previous;
    RowIds rowids;
    std::uint64_t serial = 0;
    auto read = with_db([&](core::Db& db) -> Status {
      serial = db.serial();
      if (m.serial == serial && m.changes == db.total_changes()) {
        previous = std::move(m.state);
        rowids = std::move(m.rowids);
        return {};
      }
      auto got = previous_state(db, rowids);
      if (!got) return fail(got.error());
      previous = std::move(*got);
      return {};
    });
    if (!read) return fail(read.error());
    m.serial = 0;  // until this refresh completes
    const std::uint64_t round = ++m.round;

    // The remembered state is brought up to date in place: an unchanged file costs one lookup.
    LiveSessions live;
    live.reserve(sessions.size());
    for (const auto& s : sessions) live[s.file] = &s;  // a later session with the same file replaces it
    std::vector<const core::SessionSummary*> changed;
    for (const auto& [file, s] : live) {
      auto it = previous.find(s->file);
      const bool unchanged = it != previous.end() && it->second.mtime == s->updated_at &&
                             it->second.len == static_cast<std::int64_t>(s->size) && it->second.title == s->title;
      if (unchanged) it->second.round = round;
      else changed.push_back(s);
    }
    std::sort(changed.begin(), changed.end());  // pointers into the list: back to list order

    // Texts are read with no lock held; each batch is written in a transaction of its own, so other
    // commands wait for one batch at most.
    bool swapped = false;
    auto write = [&](std::vector<Pending>& batch) -> Status {
      return with_db([&](core::Db& db) -> Status {
        if (db.serial() != serial) {
          swapped = true;
          return {};
        }
        return write_batch(db, rowids, previous, batch, round);
      });
    };
    std::vector<Pending> batch;
    std::size_t batch_bytes = 0;
    for (const auto* s : changed) {
      batch.push_back(Pending{s, text_of(*s)});
      batch_bytes += batch.back().text.size();
      if (batch_bytes < kBatchTextBytes && batch.size() < kBatchSessions) continue;
      if (auto ok = write(batch); !ok) return fail(ok.error());
      if (swapped) break;
      batch_bytes = 0;
    }
    Status done;
    if (!swapped)
      done = with_db([&](core::Db& db) -> Status {
        if (db.serial() != serial) {
          swapped = true;
          return {};
        }
        if (!batch.empty())
          if (auto ok = write_batch(db, rowids, previous, batch, round); !ok) return ok;
        if (auto ok = drop_unlisted(db, rowids, previous, round); !ok) return ok;
        m.state = std::move(previous);
        m.rowids = std::move(rowids);
        m.changes = db.total_changes();
        m.serial = db.serial();
        return {};
      });
    if (!done) return fail(done.error());
    if (!swapped || attempt + 1 >= kRestarts) return live;
  }
}

Result<LiveSessions> refresh_session_index(core::Db& db, const std::vector<core::SessionSummary>& sessions,
                                           const SessionTextFn& text_of) {
  return refresh_session_index([&](const std::function<Status(core::Db&)>& fn) { return fn(db); }, sessions, text_of);
}

Result<std::vector<store::SearchHit>> session_index_hits(core::Db& db, const LiveSessions& live, const std::string& match,
                                                  std::uint32_t limit) {
  // As for the items: the index ranks, and only the rows read back get a snippet.
  auto stmt = db.prepare_cached(
      "SELECT file, title, snippet(sessions_fts, -1, '<mark>', '</mark>', '…', 14), rank AS r\n"
      "         FROM sessions_fts WHERE sessions_fts MATCH ?1 AND rank MATCH 'bm25(0.0, 4.0, 1.0)'\n"
      "         ORDER BY rank LIMIT ?2");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, match).bind(2, std::int64_t{limit});
  std::vector<store::SearchHit> hits;
  for (;;) {
    auto has = stmt->step();
    if (!has) return fail(has.error());
    if (!*has) break;
    store::RowReader row(*stmt);
    const std::string file = row.text();
    std::string title = row.text();
    std::string snippet = row.text();
    const double r = row.real();
    if (auto ok = row.status(); !ok) return fail(ok.error());
    auto session = live.find(file);
    if (session == live.end()) continue;
    hits.push_back(store::SearchHit{"session", session->second->id, std::move(title), std::move(snippet), -r, {}, {}, *session->second});
  }
  if (!hits.empty())
    if (auto ok = attach_project_ids(db, hits); !ok) return fail(ok.error());
  return hits;
}

std::vector<std::pair<std::string, std::string>> project_paths(const std::vector<std::pair<std::string, std::string>>& rows) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [id, data] : rows) {
    auto parsed = util::parse_json(data);
    if (!parsed || !parsed->is_object()) continue;
    auto path = parsed->find("path");
    if (path == parsed->end() || !path->is_string()) continue;
    out.emplace_back(id, path->get<std::string>());
  }
  return out;
}

Status attach_project_ids(core::Db& db, std::vector<store::SearchHit>& hits) {
  auto stmt = db.prepare_cached("SELECT id, data FROM items WHERE kind = 'project' AND deleted_at = 0 AND sealed IS NULL");
  if (!stmt) return fail(stmt.error());
  std::vector<std::pair<std::string, std::string>> rows;
  for (;;) {
    auto has = stmt->step();
    if (!has) return fail(has.error());
    if (!*has) break;
    store::RowReader r(*stmt);
    std::string id = r.text();
    std::string data = r.text();
    if (auto ok = r.status(); !ok) return fail(ok.error());
    rows.emplace_back(std::move(id), std::move(data));
  }
  std::vector<std::pair<std::string, agents::ProjectFolder>> projects;
  for (auto& [id, path] : project_paths(rows)) projects.emplace_back(std::move(id), agents::ProjectFolder(path));
  for (auto& hit : hits) {
    if (!hit.session || !hit.session->cwd) continue;
    for (const auto& [id, folder] : projects) {
      if (folder.holds(*hit.session->cwd)) {
        hit.project_id = id;
        break;
      }
    }
  }
  return {};
}

}  // namespace vesk::search
