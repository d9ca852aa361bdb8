#pragma once
// The page's first items_list after start is the largest reply it waits for before its window
// shows. The program computes it while the web process starts and hands it over when nothing it
// was read from has changed since: the same database connection with no row changed by it or
// another, and the app data key and the lockbox key each still there or still absent.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace vesk::core {
class App;
}

namespace vesk::store {

class Db;

// What a list was read from.
struct ListStamp {
  std::uint64_t serial = 0;  // the connection
  std::int64_t changes = 0;  // its row changes so far
  std::int64_t others = 0;   // commits by other connections, as SQLite's data_version counts them
  bool data_key = false;
  bool lockbox_key = false;
  bool operator==(const ListStamp&) const = default;
};

// One list, computed once and taken once. Its mutex is never held with another.
class FirstList {
 public:
  enum class Phase { Idle, Computing, Ready, Done };

  // False unless Idle: only the first warming counts.
  bool begin();
  // Computing -> Ready with the text, or -> Done when `text` is empty (the list failed).
  void finish(std::optional<std::string> text, ListStamp stamp);
  // Waits out a computation in progress, then returns the text and its stamp once; afterwards,
  // and when nothing was warmed, nothing (and no warming begins any more).
  std::optional<std::pair<std::string, ListStamp>> take();
  // Waits up to `keep` for the text to be taken, then drops it.
  void drop_after(std::chrono::milliseconds keep);
  Phase phase();

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  Phase phase_ = Phase::Idle;
  std::string text_;  // wiped when dropped
  ListStamp stamp_;
};

// Reads the database's part of the stamp; the caller holds the db mutex.
void stamp_database(Db& db, ListStamp& stamp);

// Computes the live items' list for the first items_list and keeps it up to `keep`. Blocks for
// that long: run it on a thread of its own.
void warm_first_list(core::App& app, std::chrono::milliseconds keep);

// The warmed list's JSON, when there is one and it still answers items_list now; once.
[[nodiscard]] std::optional<std::string> take_first_list(core::App& app);

}  // namespace vesk::store
