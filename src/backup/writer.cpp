#include "backup/writer.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <mutex>

#include "backup/auto_backup.hpp"
#include "backup/backup_file.hpp"
#include "backup/file_ops.hpp"
#include "backup/snapshot.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/db.hpp"
#include "core/settings.hpp"
#include "platform/credential_store.hpp"
#include "store/items.hpp"
#include "util/unicode.hpp"

namespace vesk::backup {
namespace fs = std::filesystem;

std::optional<fs::path> backup_folder(const core::Settings& settings) {
  if (!settings.backup_folder) return std::nullopt;
  std::string trimmed = util::trim(*settings.backup_folder);
  if (trimmed.empty()) return std::nullopt;
  return fs::path(trimmed);
}

std::string backup_file_name(std::int64_t ms, bool with_seconds) {
  using namespace std::chrono;
  const sys_time<milliseconds> t{milliseconds(ms)};
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> hms{floor<seconds>(t - day)};
  std::string name = fmt::format("vesk-backup-{:04}{:02}{:02}-{:02}{:02}", static_cast<int>(ymd.year()),
                                 static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                                 hms.hours().count(), hms.minutes().count());
  if (with_seconds) name += fmt::format("{:02}", hms.seconds().count());
  return name + ".veskbk";
}

AppError folder_unreachable(const fs::path& folder) {
  return error_message("The folder for copies, " + util::to_valid_utf8(folder.string()) +
                       ", can't be reached. Connect its drive, or choose another folder.");
}

Result<util::SecureString> read_backup_password(core::App& app) {
  auto password = app.platform().credentials.get(kCredentialService, kPasswordAccount);
  if (!password)
    return fail_message("Couldn't read the backup password from the system keychain: " + password.error());
  return std::move(*password);
}

namespace {

struct Snapshot {
  std::vector<std::uint8_t> bytes;
  std::int64_t changes = 0;
};

Result<Snapshot> take_snapshot(core::AppState& state) {
  return store::Items::with_db(state, [&](core::Db& db) -> Result<Snapshot> {
    auto bytes = snapshot_database(db, database_dir(state.db_path));
    if (!bytes) return fail(bytes.error());
    return Snapshot{std::move(*bytes), db.counted_changes()};  // the count of exactly what was copied
  });
}

// Keeps the `keep` most recent of the copier's own copies, the one just made always among them.
// A file of another name (an export the person put there) is never deleted, and copies dated
// after now rank behind the real ones, so a clock that was once ahead does not evict them.
void prune(const fs::path& folder, std::uint32_t keep, const fs::path& made, std::int64_t now, FileOps& ops) {
  auto entries = list_backups(folder);
  rank_future_last(entries, now);
  std::size_t kept = 1;  // `made`
  for (const auto& entry : entries) {
    if (entry.file == made || !is_copier_name(entry.file.filename().string())) continue;
    if (kept < std::max<std::uint32_t>(keep, 1)) {
      ++kept;
      continue;
    }
    if (auto ok = ops.remove(entry.file); !ok)
      std::fprintf(stderr, "pruning backups: %s\n", ok.error().text().c_str());
  }
}

}  // namespace

Result<BackupEntry> run_backup(core::App& app, const fs::path& folder, std::uint32_t keep, bool encrypted,
                               FileOps& ops) {
  core::AppState* state = app.state();
  if (state == nullptr) return fail(AppError::framework("state not managed"));
  // Two runs in the same second would share one ".partial" name.
  static std::mutex one_run;
  std::lock_guard<std::mutex> hold(one_run);

  std::optional<util::SecureString> password;
  if (encrypted) {
    auto read = read_backup_password(app);
    if (!read) return fail(read.error());
    password = std::move(*read);
  }
  // Made when it was chosen: one that went away (a drive not plugged in) is not made again on
  // the disk underneath, where the copies would seem kept and be lost with it.
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return fail(folder_unreachable(folder));

  auto snapshot = take_snapshot(*state);
  if (!snapshot) return fail(snapshot.error());
  auto file = build_backup_file(snapshot->bytes, password ? &*password : nullptr, app.now_ms());
  util::wipe(snapshot->bytes.data(), snapshot->bytes.size());
  if (!file) return fail(file.error());

  const std::int64_t now = app.now_ms();
  fs::path target = folder / backup_file_name(now, false);
  if (fs::symlink_status(target, ec).type() != fs::file_type::not_found) target = folder / backup_file_name(now, true);
  if (auto ok = write_file_atomic(ops, target, *file); !ok) return fail(ok.error());
  {
    auto autos = lock_auto_backup_state();
    autos->initialized = true;
    autos->last_total_changes = snapshot->changes;
    autos->last_backup_ms = now;
    autos->last_failure.clear();
    autos->last_failure_ms = 0;
  }
  prune(folder, keep, target, now, ops);
  BackupEntry entry;
  entry.file = target;
  entry.path = util::to_valid_utf8(target.string());
  entry.size = file->size();
  entry.when_ms = now;
  return entry;
}

Result<BackupEntry> run_backup(core::App& app, const fs::path& folder, std::uint32_t keep, bool encrypted) {
  return run_backup(app, folder, keep, encrypted, system_file_ops());
}

}  // namespace vesk::backup
