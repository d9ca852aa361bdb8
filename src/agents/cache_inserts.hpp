#pragma once
// Entries put into one session cache by many readers at once without waiting on one another.

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "agents/session_caches.hpp"

namespace vesk::agents {

// A reader that finds the cache taken leaves its entry to the reader holding it, which stores it
// with its own: waiting for the lock made the readers sleep and wake one another, each a system
// call, many times a list. Entries go in as `insert_or_assign` puts them, each path once.
class CacheInserts {
 public:
  explicit CacheInserts(SessionCache& cache) : cache_(cache) {}
  CacheInserts(const CacheInserts&) = delete;
  CacheInserts& operator=(const CacheInserts&) = delete;
  ~CacheInserts() { free_all(take_left()); }

  // From any thread.
  void put(std::string path, CachedSession entry) {
    if (!mutex_.try_lock()) {
      auto* left = new Left{std::move(path), std::move(entry), left_.load(std::memory_order_relaxed)};
      while (!left_.compare_exchange_weak(left->next, left, std::memory_order_release, std::memory_order_relaxed)) {
      }
      return;
    }
    std::lock_guard<std::mutex> hold(mutex_, std::adopt_lock);
    cache_.insert_or_assign(std::move(path), std::move(entry));
    store_left();
  }

  // Stores what is left, once every `put` has returned.
  void finish() {
    std::lock_guard<std::mutex> hold(mutex_);
    store_left();
  }

 private:
  struct Left {
    std::string path;
    CachedSession entry;
    Left* next;
  };

  Left* take_left() { return left_.exchange(nullptr, std::memory_order_acquire); }

  static void free_all(Left* at) {
    while (at != nullptr) delete std::exchange(at, at->next);
  }

  void store_left() {
    Left* first = take_left();
    for (Left* at = first; at != nullptr; at = at->next) cache_.insert_or_assign(std::move(at->path), std::move(at->entry));
    free_all(first);
  }

  SessionCache& cache_;
  std::mutex mutex_;
  std::atomic<Left*> left_{nullptr};
};

}  // namespace vesk::agents
