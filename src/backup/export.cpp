/*
 * Two ways of copying the live database to a chosen path. Both first refuse the live database's
 * own files, then reach the database through store::Items::with_db, and replace the target only by
 * renaming a finished ".partial" file. One builds a backup file from an in-memory snapshot, the
 * other lets SQLite write a plain copy itself.
 */
#include "backup/export.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "backup/backup_file.hpp"
#include "backup/file_ops.hpp"
#include "backup/snapshot.hpp"
#include "backup/target_check.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/db.hpp"
#include "store/items.hpp"
#include "util/unicode.hpp"

namespace vesk::backup {
namespace fs = std::filesystem;

Status export_backup(core::App& app, const fs::path& target, const util::SecureString* password, FileOps& ops) {
  core::AppState& state = *app.state();
  if (auto ok = refuse_live_database(state.db_path, target); !ok) return ok;
  std::vector<std::uint8_t> bytes;
  {
    // Only the snapshot needs the database; building and writing the file wait until this callback
    // has returned.
    auto snapshot = store::Items::with_db(
        state, [&](core::Db& db) { return snapshot_database(db, database_dir(state.db_path)); });
    if (!snapshot) return fail(snapshot.error());
    bytes = std::move(*snapshot);
  }
  auto file = build_backup_file(bytes, password, app.now_ms());
  // The snapshot is unencrypted, so it is wiped before the build's result is looked at, on failure
  // too.
  util::wipe(bytes.data(), bytes.size());
  if (!file) return fail(file.error());
  return write_file_atomic(ops, target, *file);
}

namespace {

// VACUUM INTO takes an empty file: made here first so the copy is private from its first byte.
Status create_private_empty(const fs::path& path) {
  // O_EXCL makes a name still taken after the caller's remove fail here instead of being reused.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail(AppError::io(std::strerror(errno)));
  ::close(fd);
  return {};
}

}  // namespace

Status copy_database(core::App& app, const fs::path& given, FileOps& ops) {
  core::AppState& state = *app.state();
  // The connection reads "file:" names as URIs; an absolute path never is one.
  std::error_code ec;
  const fs::path dest = fs::absolute(given, ec);
  if (ec) return fail(AppError::io(ec.message()));
  if (auto ok = refuse_live_database(state.db_path, dest); !ok) return ok;
  // The link itself is examined, not what it points to: a link to a folder passes, and the later
  // rename replaces the link.
  if (fs::is_directory(fs::symlink_status(dest, ec))) return fail(AppError::io(std::strerror(EISDIR)));
  fs::path partial = dest;
  // For "copy.db" this is "copy.db.partial" in the same folder, which keeps the final rename
  // within one folder.
  partial.replace_filename(dest.filename().string() + ".partial");
  (void)ops.remove(partial);  // VACUUM INTO refuses a file with content
  if (auto ok = create_private_empty(partial); !ok) return ok;
  auto copied = store::Items::with_db(state, [&](core::Db& db) -> Status {
    if (!holds_database_file(db)) return fail_message(kDatabaseUnavailable);
    auto stmt = db.prepare("VACUUM INTO ?1");
    if (!stmt) return fail(stmt.error());
    stmt->bind(1, util::to_valid_utf8(partial.string()));
    return stmt->run();
  });
  if (!copied) {
    (void)ops.remove(partial);
    return copied;
  }
  if (auto ok = ops.rename(partial, dest); !ok) {
    (void)ops.remove(partial);
    return ok;
  }
  (void)ops.flush_folder(dest.parent_path());
  return {};
}

}  // namespace vesk::backup
