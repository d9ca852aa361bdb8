#pragma once
// The process-wide lock that serialises agent-file saves and skill creations. It is poisoned when a
// holder leaves by an exception; from then on every edit answers "File writing is unavailable.".

#include <mutex>

#include "core/error.hpp"

namespace vesk::agents {

class WriteLock {
 public:
  class Held {
   public:
    Held(Held&& other) noexcept;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held();

   private:
    friend class WriteLock;
    explicit Held(WriteLock& lock);
    WriteLock* lock_;
    std::unique_lock<std::mutex> guard_;
    int exceptions_at_entry_;
  };

  // Blocks until the lock is free; fails with "File writing is unavailable." when it is poisoned.
  [[nodiscard]] Result<Held> take();

 private:
  std::mutex mutex_;
  bool poisoned_ = false;  // written and read under `mutex_`
};

// The one lock of the process.
WriteLock& agent_write_lock();

}  // namespace vesk::agents
