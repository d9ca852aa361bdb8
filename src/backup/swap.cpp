#include "backup/swap.hpp"

#include "backup/file_ops.hpp"
#include "backup/snapshot.hpp"
#include "core/db.hpp"
#include "store/schema.hpp"

namespace vesk::backup {
namespace fs = std::filesystem;

SwapPaths swap_paths(const std::string& db_path) {
  SwapPaths p;
  p.db = db_path;
  p.restore = fs::path(db_path).replace_extension("db.restore");
  p.restore_journal = fs::path(db_path).replace_extension("db.restore-journal");
  p.bak = fs::path(db_path).replace_extension("db.bak");
  p.wal = db_path + "-wal";
  p.shm = db_path + "-shm";
  return p;
}

void remove_stale_restore(const std::string& db_path) {
  const SwapPaths paths = swap_paths(db_path);
  std::error_code ec;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(paths.restore.string() + suffix, ec);
}

namespace {

// TRUNCATE leaves every commit in the main file and an empty log; "busy" means it did not.
Status checkpoint(core::Db& db) {
  auto stmt = db.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
  if (!stmt) return fail(stmt.error());
  auto row = stmt->step();
  if (!row) return fail(row.error());
  if (*row) {
    auto busy = stmt->integer(0);
    if (!busy) return fail(busy.error());
    if (*busy != 0) return fail(AppError::database("database is locked"));
  }
  return {};
}

Status keep_previous(const SwapPaths& p, FileOps& ops) {
  (void)ops.remove(p.bak);
  if (ops.link(p.db, p.bak)) return {};
  return ops.copy_flushed(p.db, p.bak);
}

// The database file at p.db is the previous one again (or always was); open it.
SwapOutcome reopen_previous(const SwapPaths& p, core::Db& slot, std::int64_t now_ms, AppError cause) {
  auto reopened = store::open_db(p.db.string(), now_ms);
  if (!reopened) return {fail(reopened.error()), true};
  slot = std::move(*reopened);
  return {fail(std::move(cause)), false};
}

}  // namespace

SwapOutcome swap_database(const SwapPaths& p, core::Db& slot, FileOps& ops, std::int64_t now_ms) {
  (void)ops.remove(p.restore_journal);
  // After a failed roll-back vesk.db may be the broken file and vesk.db.bak the only good one.
  if (!holds_database_file(slot)) return {fail_message(kDatabaseUnavailable)};
  auto placeholder = core::Db::open(":memory:");
  if (!placeholder) return {fail(placeholder.error())};
  if (auto ok = checkpoint(slot); !ok) return {ok};

  core::Db live = std::exchange(slot, std::move(*placeholder));
  live.close();

  if (auto kept = keep_previous(p, ops); !kept) return reopen_previous(p, slot, now_ms, kept.error());
  (void)ops.flush_folder(p.db.parent_path());
  (void)ops.remove(p.wal);
  (void)ops.remove(p.shm);

  if (auto moved = ops.rename(p.restore, p.db); !moved) return reopen_previous(p, slot, now_ms, moved.error());
  (void)ops.flush_folder(p.db.parent_path());

  auto opened = store::open_db(p.db.string(), now_ms);
  if (opened) {
    slot = std::move(*opened);
    return {};
  }
  // vesk.db is the restored file and would not open: put the previous one back in one step,
  // after removing the log the failed open may have left, which belongs to the other file.
  (void)ops.remove(p.wal);
  (void)ops.remove(p.shm);
  if (ops.rename(p.bak, p.db)) {
    (void)ops.flush_folder(p.db.parent_path());
    (void)ops.link(p.db, p.bak);
  }
  return reopen_previous(p, slot, now_ms, opened.error());
}

}  // namespace vesk::backup
