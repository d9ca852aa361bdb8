/*
 * Opens SQLite connections, runs SQL through them and turns failures into AppError values.
 * Db::open connects and sets up the file watch; prepare and prepare_cached then hand out a Stmt,
 * whose bind calls note the first failure for step to report. Cached statements belong to the
 * connection and are only reset by their handles, so those handles must be dropped before the Db
 * closes. Transaction drives the same connection through exec, and its destructor rolls back what
 * was not committed.
 */
#include "core/db.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <utility>

namespace vesk::core {
namespace {

// How long a connection waits for another's lock before it reports the database busy.
constexpr int kBusyMs = 5000;

// The only commit hook is the file watch, so a commit it refused is the file gone; SQLite itself
// refuses writes to a rollback-journal file it sees was moved or deleted.
bool refused_by_watch(sqlite3* db) {
  if (db == nullptr) return false;
  // Calls on this connection return primary codes, but the extended one stays readable here: a
  // refused commit returns 19 (SQLITE_CONSTRAINT) and reads 531 with its detail, which sets it
  // apart from a broken UNIQUE rule.
  const int code = sqlite3_extended_errcode(db);
  return code == SQLITE_CONSTRAINT_COMMITHOOK || code == SQLITE_READONLY_DBMOVED;
}

// The connection's message is used only while its current error code is still `rc`; otherwise it
// would describe another call. A bind that failed with 25 (SQLITE_RANGE) and was followed by a
// successful call gets SQLite's general text for 25.
AppError db_error(sqlite3* db, int rc) {
  if (refused_by_watch(db)) return AppError::message(kDatabaseFileGone);
  if (db != nullptr && sqlite3_errcode(db) == rc) return AppError::database(sqlite3_errmsg(db));
  return AppError::database(sqlite3_errstr(rc));
}

const char* storage_class(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "Integer";
    case SQLITE_FLOAT:
      return "Real";
    case SQLITE_TEXT:
      return "Text";
    case SQLITE_BLOB:
      return "Blob";
    default:
      return "Null";
  }
}

// Column 2 holding NULL where text was asked gives "Invalid column type Null at index: 2, expected
// Text".
AppError type_error(int col, int type, const char* wanted) {
  return AppError::database("Invalid column type " + std::string(storage_class(type)) + " at index: " +
                            std::to_string(col) + ", expected " + wanted);
}

}  // namespace

Stmt::Stmt(Stmt&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)),
      db_(other.db_),
      cached_(other.cached_),
      bind_error_(other.bind_error_) {}

Stmt& Stmt::operator=(Stmt&& other) noexcept {
  if (this != &other) {
    this->~Stmt();
    stmt_ = std::exchange(other.stmt_, nullptr);
    db_ = other.db_;
    cached_ = other.cached_;
    bind_error_ = other.bind_error_;
  }
  return *this;
}

Stmt::~Stmt() {
  if (stmt_ == nullptr) return;
  // A cached statement stays ready for reuse: the reset ends its read, and clearing the bindings
  // lets go of the pointers from bind_ref and bind_blob_ref, whose data may die after this handle.
  if (cached_) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  } else {
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
}

// Keeps the first failing code and always returns success, so bind calls can be chained; step
// reports the code later.
Status Stmt::check_bind(int rc) {
  if (rc != SQLITE_OK && bind_error_ == 0) bind_error_ = rc;
  return {};
}

Stmt& Stmt::bind(int index, std::string_view text) {
  (void)check_bind(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
  return *this;
}

Stmt& Stmt::bind_ref(int index, const std::string& text) {
  // Bound by its terminator where it holds no zero byte: SQLite then knows the text ends in one,
  // and the full-text tokenizer reads it in place instead of copying it to add one.
  const bool terminated = std::memchr(text.data(), 0, text.size()) == nullptr;
  (void)check_bind(sqlite3_bind_text(stmt_, index, text.c_str(), terminated ? -1 : static_cast<int>(text.size()),
                                     SQLITE_STATIC));
  return *this;
}

Stmt& Stmt::bind(int index, std::int64_t value) {
  (void)check_bind(sqlite3_bind_int64(stmt_, index, value));
  return *this;
}

Stmt& Stmt::bind_blob(int index, std::span<const std::uint8_t> bytes) {
  // A zero-length blob must still be a BLOB, not NULL.
  static const std::uint8_t empty = 0;
  const void* data = bytes.empty() ? &empty : bytes.data();
  (void)check_bind(sqlite3_bind_blob(stmt_, index, data, static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
  return *this;
}

Stmt& Stmt::bind_blob_ref(int index, const std::vector<std::uint8_t>& bytes) {
  // data() of an empty vector may be null, which SQLite would bind as NULL; bind_blob passes a
  // real address instead.
  if (bytes.empty()) return bind_blob(index, bytes);
  (void)check_bind(sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC));
  return *this;
}

Stmt& Stmt::bind_null(int index) {
  (void)check_bind(sqlite3_bind_null(stmt_, index));
  return *this;
}

Result<bool> Stmt::step() {
  // A failed bind stops here, before the statement can run with a missing value. The code stays
  // until reset, so further steps fail too.
  if (bind_error_ != 0) return fail(db_error(db_, bind_error_));
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  AppError error = db_error(db_, rc);
  sqlite3_reset(stmt_);
  return fail(error);
}

Status Stmt::run() {
  for (;;) {
    auto row = step();
    if (!row) return fail(row.error());
    if (!*row) return {};
  }
}

void Stmt::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  bind_error_ = 0;
}

int Stmt::column_type(int col) const { return sqlite3_column_type(stmt_, col); }

Result<std::string> Stmt::text(int col) const {
  const int type = sqlite3_column_type(stmt_, col);
  if (type != SQLITE_TEXT) return fail(type_error(col, type, "Text"));
  // The pointer is fetched before the byte count, as SQLite may convert the value in the first
  // call. The count keeps zero bytes inside the text.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  return std::string(p == nullptr ? "" : p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
}

Result<std::string_view> Stmt::text_view(int col) const {
  const int type = sqlite3_column_type(stmt_, col);
  if (type != SQLITE_TEXT) return fail(type_error(col, type, "Text"));
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  return std::string_view(p == nullptr ? "" : p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
}

Result<std::int64_t> Stmt::integer(int col) const {
  const int type = sqlite3_column_type(stmt_, col);
  if (type != SQLITE_INTEGER) return fail(type_error(col, type, "Integer"));
  return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, col));
}

Result<double> Stmt::real(int col) const {
  const int type = sqlite3_column_type(stmt_, col);
  if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return fail(type_error(col, type, "Real"));
  return sqlite3_column_double(stmt_, col);
}

// Tells NULL (no value) from an empty blob (a vector of size 0), where blob fails on NULL.
Result<std::optional<std::vector<std::uint8_t>>> Stmt::blob_or_null(int col) const {
  const int type = sqlite3_column_type(stmt_, col);
  if (type == SQLITE_NULL) return std::optional<std::vector<std::uint8_t>>{};
  if (type != SQLITE_BLOB) return fail(type_error(col, type, "Blob"));
  const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, col));
  const int n = sqlite3_column_bytes(stmt_, col);
  return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>(p, p + n));
}

Result<std::vector<std::uint8_t>> Stmt::blob(int col) const {
  const int type = sqlite3_column_type(stmt_, col);
  if (type != SQLITE_BLOB) return fail(type_error(col, type, "Blob"));
  const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, col));
  const int n = sqlite3_column_bytes(stmt_, col);
  return std::vector<std::uint8_t>(p, p + n);
}

struct WatchedFile {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
};

namespace {

// Non-zero turns the commit into a rollback: the path names another file now, or none.
int refuse_commit_to_lost_file(void* data) {
  const auto* file = static_cast<const WatchedFile*>(data);
  struct stat st {};
  const bool same = ::stat(file->path.c_str(), &st) == 0 && st.st_dev == file->device && st.st_ino == file->inode;
  return same ? 0 : 1;
}

}  // namespace

// Serials start at 1, so 0 marks a Db that was never opened or was moved from. The atomic counter
// keeps them distinct when threads open connections at the same time.
Db::Db(sqlite3* db) : db_(db) {
  static std::atomic<std::uint64_t> next{1};
  serial_ = next.fetch_add(1);
}

Db::Db(Db&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      cache_(std::move(other.cache_)),
      uncounted_(std::exchange(other.uncounted_, 0)),
      serial_(std::exchange(other.serial_, 0)),
      watched_(std::move(other.watched_)) {
  other.cache_.clear();
}

Db& Db::operator=(Db&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
    cache_ = std::move(other.cache_);
    other.cache_.clear();
    uncounted_ = std::exchange(other.uncounted_, 0);
    serial_ = std::exchange(other.serial_, 0);
    watched_ = std::move(other.watched_);
  }
  return *this;
}

Db::~Db() { close(); }

// Cached statements are finalised before the connection goes. Handles from prepare may still live:
// sqlite3_close_v2 then puts off the real close until they are finalised. A second call finds
// nothing left to do.
void Db::close() {
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  cache_.clear();
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
  uncounted_ = 0;
  watched_.reset();
}

Result<Db> Db::open_with(const char* path, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path, &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails; it holds the message, so
    // that is read before the close.
    AppError error = raw ? AppError::database(sqlite3_errmsg(raw)) : AppError::database(sqlite3_errstr(rc));
    if (raw) sqlite3_close_v2(raw);
    return fail(error);
  }
  sqlite3_extended_result_codes(raw, 0);
  sqlite3_busy_timeout(raw, kBusyMs);
  return Db(raw);
}

Result<Db> Db::open(const std::string& path) {
  auto db = open_with(path.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI);
  if (!db) return db;
  // SQLite opened the file above; its identity now is the one every commit must still find.
  const char* file = sqlite3_db_filename(db->db_, "main");
  struct stat st {};
  // An in-memory or temporary database has an empty file name and stays unwatched. SQLite's own
  // name is used instead of `path`, which may be a URI.
  if (file != nullptr && *file != '\0' && ::stat(file, &st) == 0) {
    db->watched_ = std::make_unique<WatchedFile>(WatchedFile{file, st.st_dev, st.st_ino});
    sqlite3_commit_hook(db->db_, refuse_commit_to_lost_file, db->watched_.get());
  }
  return db;
}

Result<Db> Db::open_reader(const Db& db) {
  const char* file = db.db_ != nullptr ? sqlite3_db_filename(db.db_, "main") : nullptr;
  if (file == nullptr || *file == '\0') return fail(AppError::database("the database has no file"));
  auto reader = open_with(file, SQLITE_OPEN_READONLY);
  if (!reader) return reader;
  // Each reader reads its share once: a large cache would only hold pages it never reads again.
  if (auto ok = reader->exec("PRAGMA cache_size = -256"); !ok) return fail(ok.error());
  return reader;
}

AppError Db::error() const { return AppError::database(db_ ? sqlite3_errmsg(db_) : "database is closed"); }

Status Db::exec(std::string_view sql) {
  if (db_ == nullptr) return fail(error());
  const std::string text(sql);
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    AppError err = refused_by_watch(db_) ? AppError::message(kDatabaseFileGone)
                                         : AppError::database(message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return fail(err);
  }
  return {};
}

Result<Stmt> Db::prepare(std::string_view sql) {
  if (db_ == nullptr) return fail(error());
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) return fail(db_error(db_, rc));
  return Stmt(stmt, db_, false);
}

// The cache is keyed by the exact SQL text, and a failed compile stores nothing. Handles for one
// text share the same sqlite3_stmt, so drop one before asking for that SQL again, or their
// bindings and row position would mix.
Result<Stmt> Db::prepare_cached(const std::string& sql) {
  if (db_ == nullptr) return fail(error());
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                      nullptr);
    if (rc != SQLITE_OK) return fail(db_error(db_, rc));
    it = cache_.emplace(sql, stmt).first;
  }
  return Stmt(it->second, db_, true);
}

Result<std::string> Db::read_value(const char* table, const char* column, std::int64_t rowid) {
  if (db_ == nullptr) return fail(error());
  sqlite3_blob* blob = nullptr;
  // Flag 0 opens the value for reading only. SQLite refuses a value that is neither text nor blob,
  // so NULL is an error here, while an empty value gives an empty string.
  int rc = sqlite3_blob_open(db_, "main", table, column, rowid, 0, &blob);
  if (rc != SQLITE_OK) {
    sqlite3_blob_close(blob);
    return fail(db_error(db_, rc));
  }
  std::string out(static_cast<std::size_t>(sqlite3_blob_bytes(blob)), '\0');
  rc = out.empty() ? SQLITE_OK : sqlite3_blob_read(blob, out.data(), static_cast<int>(out.size()), 0);
  sqlite3_blob_close(blob);
  if (rc != SQLITE_OK) return fail(db_error(db_, rc));
  return out;
}

void Db::release_cache() {
  if (db_ != nullptr) sqlite3_db_release_memory(db_);
}

std::int64_t Db::last_insert_rowid() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

std::int64_t Db::changes() const { return db_ ? sqlite3_changes64(db_) : 0; }
std::int64_t Db::total_changes() const { return db_ ? sqlite3_total_changes64(db_) : 0; }

Result<Transaction> Transaction::begin(Db& db) {
  if (auto ok = db.exec("BEGIN IMMEDIATE"); !ok) return fail(ok.error());
  return Transaction(db);
}

Result<Transaction> Transaction::begin_at_once(Db& db) {
  if (db.raw() == nullptr) return fail(db.error());
  // The timeout belongs to the connection, so it is put back whether or not BEGIN succeeded; left
  // at 0, later statements would report busy without waiting.
  sqlite3_busy_timeout(db.raw(), 0);
  auto begun = begin(db);
  sqlite3_busy_timeout(db.raw(), kBusyMs);
  return begun;
}

Transaction::~Transaction() {
  if (db_ != nullptr) (void)db_->exec("ROLLBACK");
}

Status Transaction::commit() {
  // Cleared first so the destructor won't roll back again; commit may therefore be called only
  // once.
  Db* db = std::exchange(db_, nullptr);
  // A COMMIT that finds the database busy leaves the transaction open, so it is rolled back here.
  // After a refusal by the file watch SQLite has already rolled back, and the error of this extra
  // ROLLBACK is ignored. `ok` still holds the first error.
  if (auto ok = db->exec("COMMIT"); !ok) {
    (void)db->exec("ROLLBACK");
    return ok;
  }
  return {};
}

}  // namespace vesk::core
