#include "backup/restore_open.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "backup/file_ops.hpp"
#include "core/db.hpp"
#include "crypto/kdf.hpp"
#include "crypto/seal.hpp"
#include "store/row_reader.hpp"
#include "store/schema.hpp"

namespace vesk::backup {
namespace fs = std::filesystem;

namespace {

constexpr const char* kHeaderDamaged = "This backup's header is damaged.";
constexpr const char* kNoDatabase = "The backup doesn't hold a database.";

// A sealed copy is written with the master password's parameters (64 MiB, 3 passes, 1 lane);
// a header may ask for a few times that, never the minutes and GiB a hostile file could demand
// of every try at its password.
constexpr crypto::KdfParams kBackupKdfMost{4 * crypto::kMasterKdf.m, 2 * crypto::kMasterKdf.t, 4};
constexpr bool backup_kdf_bounded(const crypto::KdfParams& k) {
  return k.m <= kBackupKdfMost.m && k.t <= kBackupKdfMost.t && k.p <= kBackupKdfMost.p;
}

std::optional<std::vector<std::uint8_t>> decode_salt(const std::string& text) {
  util::ensure_sodium();
  std::vector<std::uint8_t> out(text.size());
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

// One schema object as the check compares it: type, name, whether it is a virtual table, whether
// SQLite made it itself (an index of a key or unique constraint: no SQL text of its own).
using SchemaObject = std::tuple<std::string, std::string, bool, bool>;

Result<std::set<SchemaObject>> schema_objects(core::Db& db) {
  auto stmt = db.prepare(
      "SELECT type, name, type = 'table' AND coalesce(sql, '') LIKE 'CREATE VIRTUAL TABLE%', sql IS NULL "
      "FROM sqlite_master");
  if (!stmt) return fail(stmt.error());
  std::set<SchemaObject> out;
  for (;;) {
    auto row = stmt->step();
    if (!row) return fail(row.error());
    if (!*row) break;
    store::RowReader read(*stmt);
    std::string type = read.text();
    std::string name = read.text();
    const bool is_virtual = read.flag();
    const bool automatic = read.flag();
    if (!read.status()) return fail_message(kNoDatabase);
    out.emplace(std::move(type), std::move(name), is_virtual, automatic);
  }
  return out;
}

// What this program's own schema creates, read from a fresh database, so the list follows the
// schema code.
const std::set<SchemaObject>& own_schema_objects() {
  static const std::set<SchemaObject> own = [] {
    std::set<SchemaObject> objects;
    auto fresh = store::open_db(":memory:", 1);
    if (fresh) {
      if (auto found = schema_objects(*fresh)) objects = std::move(*found);
    }
    // Tables SQLite itself adds (statistics, AUTOINCREMENT counters), and the item index's copy of
    // every text in copies made by older versions (opening the restored file drops it).
    for (const char* table : {"sqlite_stat1", "sqlite_stat4", "sqlite_sequence", "items_fts_content"})
      objects.emplace("table", table, false, false);
    return objects;
  }();
  return own;
}

// A trigger, view or other object of the copy's own would run or be kept in the live database;
// an older layout holds fewer objects, never others.
Status refuse_foreign_objects(core::Db& db) {
  auto found = schema_objects(db);
  if (!found) return fail(found.error());
  const auto& own = own_schema_objects();
  for (const auto& object : *found) {
    const auto& [type, name, is_virtual, automatic] = object;
    const bool automatic_index = type == "index" && automatic && name.starts_with("sqlite_autoindex_");
    if (!automatic_index && !own.contains(object))
      return fail_message(
          "This database holds something Vesk doesn't make (a trigger, view, table or index).");
  }
  return {};
}

Status check_database(core::Db& db) {
  (void)db.exec("PRAGMA trusted_schema = OFF");  // the file came from outside
  auto check = db.prepare("PRAGMA integrity_check");
  if (!check) return fail_message(kNoDatabase);
  auto row = check->step();
  if (!row || !*row) return fail_message(kNoDatabase);
  auto verdict = check->text(0);
  if (!verdict) return fail_message(kNoDatabase);
  if (*verdict != "ok") return fail_message("The database inside this backup is damaged.");
  for (const char* table : {"items", "links", "meta"}) {
    auto count = db.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1");
    if (!count) return fail(count.error());
    count->bind(1, std::string_view(table));
    auto has = count->step();
    if (!has) return fail(has.error());
    auto n = count->integer(0);
    if (!n) return fail(n.error());
    if (*n == 0) return fail_message("This database isn't from Vesk.");
  }
  return refuse_foreign_objects(db);
}

std::unexpected<AppError> unreadable(int error) {
  return fail_message(std::string("Couldn't read the backup: ") + std::strerror(error));
}

// Reads `size` bytes at `offset`, or fewer when the file ends first; the count read.
std::expected<std::size_t, int> read_at(int fd, std::uint8_t* out, std::size_t size, off_t offset) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, out + got, size - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

struct FileCloser {
  int fd;
  ~FileCloser() { ::close(fd); }
};

void remove_copy(FileOps& ops, const fs::path& restore) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) (void)ops.remove(restore.string() + suffix);
}

}  // namespace

Result<util::SecureBytes> read_backup_file(const std::string& path) {
  constexpr std::size_t kPrefix = kPrefixLength;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return unreadable(errno);
  const FileCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return unreadable(errno);
  if (S_ISDIR(st.st_mode)) return unreadable(EISDIR);
  if (!S_ISREG(st.st_mode)) return fail_message("Couldn't read the backup: it isn't a regular file.");
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size < kPrefix) return fail_message(kNotABackup);

  // The prefix and header first: nothing else is read from a file that is not a backup.
  std::uint8_t prefix[kPrefix];
  auto got = read_at(fd, prefix, kPrefix, 0);
  if (!got) return unreadable(got.error());
  if (*got < kPrefix) return fail_message(kNotABackup);
  auto length = backup_header_length(ByteView(prefix, kPrefix));
  if (!length) return fail(length.error());
  const std::size_t header_length = *length;
  if (size - kPrefix < header_length) return fail_message(kNotABackup);

  util::SecureBytes bytes(size);
  std::memcpy(bytes.data(), prefix, kPrefix);
  got = read_at(fd, bytes.data() + kPrefix, header_length, kPrefix);
  if (!got) return unreadable(got.error());
  if (*got < header_length || !deserialize_header(ByteView(bytes.data() + kPrefix, header_length)))
    return fail_message(kNotABackup);

  const std::size_t body = kPrefix + header_length;
  got = read_at(fd, bytes.data() + body, size - body, static_cast<off_t>(body));
  if (!got) return unreadable(got.error());
  if (*got == size - body) return bytes;
  return util::SecureBytes(bytes.data(), body + *got);  // the file shrank meanwhile
}

Result<util::SecureBytes> open_backup(ByteView file, const util::SecureString* password) {
  auto split = split_backup_file(file);
  if (!split) return fail(split.error());
  auto header = deserialize_header(split->header);
  if (!header) return fail_message(kNotABackup);
  if (header->version > 1) return fail_message("This backup was made by a newer Vesk. Update first.");
  if (!header->encrypted) return util::SecureBytes(split->payload);

  if (password == nullptr || password->empty()) return fail_message("This backup is sealed. Enter its password.");
  if (!header->salt || !header->kdf || !backup_kdf_bounded(*header->kdf))
    return fail_message(kHeaderDamaged);
  auto salt = decode_salt(*header->salt);
  if (!salt) return fail_message(kHeaderDamaged);
  auto key = crypto::derive_key(crypto::as_bytes(password->view()), *salt, *header->kdf);
  if (!key) return fail(key.error());
  auto plain = crypto::open_sealed(key->span(), backup_aad(split->header), split->payload);
  if (!plain) return fail_message("That isn't this backup's password.");
  return std::move(*plain);
}

Status write_verified_copy(FileOps& ops, const fs::path& restore, const util::SecureBytes& database) {
  if (auto ok = ops.write_flushed(restore, database.span()); !ok) return ok;
  Status verdict;
  {
    auto db = core::Db::open(restore.string());
    verdict = db ? check_database(*db) : fail_message(kNoDatabase);
  }
  if (!verdict) remove_copy(ops, restore);
  return verdict;
}

}  // namespace vesk::backup
