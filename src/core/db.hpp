#pragma once
// A thin RAII wrapper over one SQLite connection. Every failure is AppError::Database with
// SQLite's own text. The caller serialises use (the items' db mutex, store/items_state.hpp); the
// connection has no mutex.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace vesk::core {

class Db;
struct WatchedFile;

// The answer to every write once the file a connection opened is no longer at its path (moved,
// replaced by another file or deleted while the program runs): the write is rolled back.
inline constexpr const char* kDatabaseFileGone =
    "The database file was replaced or deleted while Vesk was running, so this change wasn't saved. "
    "Restart Vesk to open the file that is there now.";

// A prepared statement. Binding indexes start at 1, columns at 0.
class Stmt {
 public:
  Stmt() = default;
  Stmt(Stmt&& other) noexcept;
  Stmt& operator=(Stmt&& other) noexcept;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt();

  Stmt& bind(int index, std::string_view text);
  // Binds without a copy: `text` must stay unchanged until this handle is dropped (a note's body
  // may be many MB, and SQLite would otherwise keep its own copy per statement).
  Stmt& bind_ref(int index, const std::string& text);
  Stmt& bind_ref(int index, std::string&&) = delete;
  Stmt& bind_blob_ref(int index, const std::vector<std::uint8_t>& bytes);
  Stmt& bind_blob_ref(int index, std::vector<std::uint8_t>&&) = delete;
  Stmt& bind(int index, std::int64_t value);
  Stmt& bind_blob(int index, std::span<const std::uint8_t> bytes);
  Stmt& bind_null(int index);

  // One step: true when a row is ready, false when done.
  [[nodiscard]] Result<bool> step();
  // Steps until done.
  [[nodiscard]] Status run();
  void reset();

  // Column readers fail when the storage class is not the asked one.
  [[nodiscard]] Result<std::string> text(int col) const;
  // SQLite's own bytes, valid until the next step or reset of this statement.
  [[nodiscard]] Result<std::string_view> text_view(int col) const;
  [[nodiscard]] Result<std::int64_t> integer(int col) const;
  // A REAL, or an INTEGER taken as a float.
  [[nodiscard]] Result<double> real(int col) const;
  [[nodiscard]] Result<std::optional<std::vector<std::uint8_t>>> blob_or_null(int col) const;
  [[nodiscard]] Result<std::vector<std::uint8_t>> blob(int col) const;
  int column_type(int col) const;  // SQLITE_INTEGER ...

 private:
  friend class Db;
  Stmt(sqlite3_stmt* stmt, sqlite3* db, bool cached) : stmt_(stmt), db_(db), cached_(cached) {}
  [[nodiscard]] Status check_bind(int rc);
  sqlite3_stmt* stmt_ = nullptr;
  sqlite3* db_ = nullptr;
  bool cached_ = false;  // owned by the connection's cache: reset, never finalised, on drop
  int bind_error_ = 0;
};

class Db {
 public:
  Db() = default;
  Db(Db&& other) noexcept;
  Db& operator=(Db&& other) noexcept;
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  ~Db();

  // Opens with read-write, create, URI names and no mutex, then a 5000 ms busy timeout. A file on
  // disk is watched: every commit first checks that its path still names the file opened (device
  // and inode), else the commit is rolled back and fails with kDatabaseFileGone.
  [[nodiscard]] static Result<Db> open(const std::string& path);
  // A second, read-only connection to the file `db` has open, with a small page cache: for reads
  // shared out over threads while the caller holds `db`, so no write comes between them. Fails for
  // a database that lives only in memory.
  [[nodiscard]] static Result<Db> open_reader(const Db& db);
  bool is_open() const { return db_ != nullptr; }
  void close();

  [[nodiscard]] Status exec(std::string_view sql);
  [[nodiscard]] Result<Stmt> prepare(std::string_view sql);
  // Kept prepared for the life of the connection; the handle resets it when dropped.
  [[nodiscard]] Result<Stmt> prepare_cached(const std::string& sql);

  std::int64_t changes() const;
  std::int64_t last_insert_rowid() const;
  // Counts every row change since the connection opened (see sqlite3_total_changes).
  std::int64_t total_changes() const;
  // total_changes() less the changes made inside an UncountedChanges scope: what the automatic
  // backup treats as a change of the user's data.
  std::int64_t counted_changes() const { return total_changes() - uncounted_; }
  // The text or bytes of one value, read straight into a string of its size: a column read would
  // first make SQLite's own copy of a value of many MB.
  [[nodiscard]] Result<std::string> read_value(const char* table, const char* column, std::int64_t rowid);
  // Frees the page cache's pages that no statement holds. A read of a whole table fills the cache
  // with that table, which nothing reads again soon.
  void release_cache();
  sqlite3* raw() const { return db_; }
  // Unique to this opened connection (kept across moves): lets a memo of what the file holds tell
  // a restored database from the one it was made for.
  std::uint64_t serial() const { return serial_; }
  AppError error() const;

 private:
  explicit Db(sqlite3* db);
  // No mutex and a 5000 ms busy timeout on top of `flags`.
  [[nodiscard]] static Result<Db> open_with(const char* path, int flags);
  friend class UncountedChanges;
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> cache_;
  std::int64_t uncounted_ = 0;
  std::uint64_t serial_ = 0;
  std::unique_ptr<WatchedFile> watched_;  // where the commit hook looks; stays put across moves
};

// Changes made through `db` while this lives do not count in counted_changes(). The session
// index refresh holds one, so re-reading agent sessions never triggers a backup.
class UncountedChanges {
 public:
  explicit UncountedChanges(Db& db) : db_(db), start_(db.total_changes()) {}
  UncountedChanges(const UncountedChanges&) = delete;
  UncountedChanges& operator=(const UncountedChanges&) = delete;
  ~UncountedChanges() { db_.uncounted_ += db_.total_changes() - start_; }

 private:
  Db& db_;
  std::int64_t start_;
};

// BEGIN IMMEDIATE on creation; ROLLBACK on drop unless committed. Every transaction here writes:
// taking the write lock first (waiting on the busy timeout) means no other process on the file
// commits between what this one reads and what it writes.
class Transaction {
 public:
  [[nodiscard]] static Result<Transaction> begin(Db& db);
  // As begin, but fails at once, without waiting, while another connection holds the write lock.
  [[nodiscard]] static Result<Transaction> begin_at_once(Db& db);
  Transaction(Transaction&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  Transaction(const Transaction&) = delete;
  ~Transaction();
  [[nodiscard]] Status commit();

 private:
  explicit Transaction(Db& db) : db_(&db) {}
  Db* db_;
};

}  // namespace vesk::core
