/*
 * Decides on a timer whether the database needs a fresh backup copy, and makes one if so. A pass
 * reads the settings and the change counter first, then compares them with the shared record under
 * its lock, and runs the copy after letting that lock go. Failures are kept in the same record,
 * where last_backup_failure reads them.
 */
#include "backup/auto_backup.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "backup/backup_list.hpp"
#include "backup/writer.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/db.hpp"
#include "core/settings_owner.hpp"
#include "store/items.hpp"

namespace vesk::backup {
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kDayMs = 86'400'000;

// The newest copy not dated after now: one from a clock that was ahead is no sign of a recent copy.
std::int64_t newest_copy_ms(const fs::path& folder, std::int64_t now) {
  // Relies on list_backups giving the newest first: the first entry that isn't in the future is
  // the answer, and 0 means there is none.
  for (const auto& entry : list_backups(folder))
    if (entry.when_ms <= now) return entry.when_ms;
  return 0;
}

std::int64_t database_mtime_ms(const std::string& db_path) {
  std::int64_t latest = 0;
  // In WAL mode recent writes can sit in the "-wal" file while the main file keeps an older time,
  // so the later of the two counts. A file that can't be read is skipped.
  for (const std::string& file : {db_path, db_path + "-wal"}) {
    std::error_code ec;
    const auto time = fs::last_write_time(file, ec);
    if (!ec) latest = std::max(latest, file_time_ms(time));
  }
  return latest;
}

}  // namespace

// The returned guard holds the lock for as long as the caller keeps it; the record itself is
// created on the first call.
util::Guarded<AutoBackupState>::Locked lock_auto_backup_state() {
  static util::Guarded<AutoBackupState> state;
  return state.lock();
}

std::optional<BackupFailure> last_backup_failure() {
  auto autos = lock_auto_backup_state();
  if (autos->last_failure.empty()) return std::nullopt;
  return BackupFailure{autos->last_failure, autos->last_failure_ms};
}

PassOutcome auto_backup_pass(core::App& app) {
  core::AppState* state = app.state();
  if (state == nullptr) return PassOutcome::NoState;
  const core::Settings settings = core::SettingsOwner::now(*state);
  const auto folder = backup_folder(settings);
  if (!folder) return PassOutcome::NoFolder;
  const std::int64_t now = app.now_ms();
  // Read before the record is locked, since that lock must not be held together with an AppState
  // mutex.
  const std::int64_t count =
      store::Items::with_db(*state, [](core::Db& db) { return db.counted_changes(); });

  bool changed = false;
  std::int64_t last = 0;
  {
    // This guard ends with the block, so the record isn't locked while the copy is being made.
    auto autos = lock_auto_backup_state();
    if (autos->halted) return PassOutcome::Halted;
    if (!autos->initialized)
      changed = newest_copy_ms(*folder, now) < database_mtime_ms(state->db_path);
    else
      changed = autos->last_total_changes != count;
    last = autos->last_backup_ms != 0 ? autos->last_backup_ms : newest_copy_ms(*folder, now);
    // A copy dated in the future counts as made now, once: later passes count from this moment
    // instead of waiting for that date.
    if (last > now) autos->last_backup_ms = last = now;
  }
  if (!changed) return PassOutcome::Unchanged;
  // With "hour", a copy 3,599,999 ms old is too soon and one 3,600,000 ms old is not. When no copy
  // exists `last` is 0, so the gap is the whole time since the epoch and nothing is held back.
  if ((settings.backup_every == "day" && now - last < kDayMs) ||
      (settings.backup_every == "hour" && now - last < kHourMs))
    return PassOutcome::TooSoon;
  auto made = run_backup(app, *folder, settings.backup_keep, settings.backup_encrypted);
  if (!made) {
    const std::string why = made.error().text();
    std::fprintf(stderr, "keeping a backup copy: %s\n", why.c_str());
    auto autos = lock_auto_backup_state();
    // The count and time of the last copy aren't touched here, so this failure doesn't make the
    // next pass wait out the hour or day.
    autos->last_failure = why;
    autos->last_failure_ms = now;
    return PassOutcome::Failed;
  }
  return PassOutcome::Written;
}

void auto_backup_loop(core::App& app) {
  std::this_thread::sleep_for(std::chrono::seconds(30));
  for (;;) {
    (void)auto_backup_pass(app);
    std::this_thread::sleep_for(std::chrono::seconds(60));
  }
}

}  // namespace vesk::backup
