#pragma once
// The slot that holds the first items_list between its computation and the page's request;
// the items' part of AppState (store/items_state.hpp) keeps one. Computing and checking it live
// in `store/first_list.hpp`.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

#include "util/text_pieces.hpp"

namespace vesk::store {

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
  void finish(std::optional<util::TextPieces> text, ListStamp stamp);
  // Waits out a computation in progress, then returns the text and its stamp once; afterwards,
  // and when nothing was warmed, nothing (and no warming begins any more).
  std::optional<std::pair<util::TextPieces, ListStamp>> take();
  // Waits up to `keep` for the text to be taken, then drops it.
  void drop_after(std::chrono::milliseconds keep);
  Phase phase();

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  Phase phase_ = Phase::Idle;
  util::TextPieces text_;  // wiped when dropped if it holds an opened row
  ListStamp stamp_;
};

}  // namespace vesk::store
