#include "backup/snapshot.hpp"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#include "core/db.hpp"
#include "store/item_row.hpp"
#include "util/random.hpp"

namespace vesk::backup {
namespace fs = std::filesystem;

fs::path database_dir(const std::string& db_path) {
  fs::path parent = fs::path(db_path).parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

namespace {

// The file in one sized read (a stream read byte by byte costs several times the copy itself).
Result<std::vector<std::uint8_t>> read_whole(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(AppError::io("couldn't read the snapshot"));
  struct stat st{};
  std::vector<std::uint8_t> bytes;
  bool ok = ::fstat(fd, &st) == 0;
  if (ok) bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (!ok) return fail(AppError::io("couldn't read the snapshot"));
  return bytes;
}

// True when SQLite's integrity check of `db` reads exactly "ok": the check the restore makes, so
// no copy is written that the restore would refuse (a quick check passes a broken index).
bool passes_integrity_check(core::Db& db) {
  auto stmt = db.prepare("PRAGMA integrity_check");
  if (!stmt) return false;
  auto has = stmt->step();
  if (!has || !*has) return false;
  auto text = stmt->text(0);
  return text && *text == "ok";
}

Result<std::vector<std::uint8_t>> copy_into(sqlite3* source, const fs::path& temp) {
  auto dest = core::Db::open(temp.string());
  if (!dest) return fail(dest.error());
  // The copy is read back at once and removed; the backup file made of it is flushed by its
  // writer. Neither a rollback journal nor a flush of its own is needed.
  if (auto ok = dest->exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF"); !ok) return fail(ok.error());
  sqlite3_backup* backup = sqlite3_backup_init(dest->raw(), "main", source, "main");
  if (backup == nullptr) return fail(dest->error());
  for (;;) {
    const int rc = sqlite3_backup_step(backup, 64);
    if (rc == SQLITE_DONE) break;
    if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    sqlite3_backup_finish(backup);
    return fail(AppError::database(sqlite3_errstr(rc)));
  }
  if (sqlite3_backup_finish(backup) != SQLITE_OK) return fail(dest->error());
  // The online backup copies pages as they are: a store damaged on disk gives a damaged copy,
  // which the restore would refuse, and a backup of it must not stand in for the good ones.
  if (!passes_integrity_check(*dest)) return fail_message(kDamagedDatabase);
  dest->close();
  return read_whole(temp);
}

}  // namespace

// Each copy is taken beside the store first: a data folder the program may not write in is
// something the person can change, so the sentence says how.
static AppError snapshot_refused(const fs::path& folder, int error) {
  if (error == EACCES || error == EPERM || error == EROFS)
    return error_message("Vesk can't write in its data folder " + folder.string() +
                         ", where every backup is first copied (" + std::strerror(error) +
                         "). Make the folder writable for your user, or mount its disk read-write, then try again.");
  return AppError::io("couldn't make the snapshot: " + std::string(std::strerror(error)));
}

bool holds_database_file(core::Db& db) {
  const char* file = db.raw() ? sqlite3_db_filename(db.raw(), "main") : nullptr;
  return file != nullptr && *file != '\0';
}

namespace {

constexpr std::string_view kSnapshotPrefix = "vesk-snapshot-";

void remove_with_journals(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  fs::remove(fs::path(file.string() + "-journal"), ec);
  fs::remove(fs::path(file.string() + "-wal"), ec);
  fs::remove(fs::path(file.string() + "-shm"), ec);
}

}  // namespace

Result<std::vector<std::uint8_t>> snapshot_database(core::Db& live, const fs::path& folder) {
  if (!holds_database_file(live)) return fail_message(kDatabaseUnavailable);
  const fs::path temp = folder / (std::string(kSnapshotPrefix) + util::new_id() + ".db");
  // Made empty and private before SQLite opens it: the copy holds everything the store does. The
  // lock tells a start-up's clean-up that it is in use.
  const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail(snapshot_refused(folder, errno));
  (void)::flock(fd, LOCK_EX);
  auto bytes = copy_into(live.raw(), temp);
  remove_with_journals(temp);
  ::close(fd);
  return bytes;
}

void remove_stale_snapshots(const fs::path& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kSnapshotPrefix)) continue;
    const bool journal = name.ends_with(".db-journal") || name.ends_with(".db-wal") || name.ends_with(".db-shm");
    if (!journal && !name.ends_with(".db")) continue;
    const fs::path file = journal ? fs::path(entry.path().string().substr(0, entry.path().string().rfind('-')))
                                  : entry.path();
    // A snapshot another process is taking right now holds its lock.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      continue;
    }
    remove_with_journals(file);
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace vesk::backup
