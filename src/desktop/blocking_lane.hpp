#pragma once
// A lane onto the runtime's blocking pool that runs at most `cap` of its tasks at once; the rest
// wait in order without holding a thread. Keeps slow work (icon fetches that can hold a host's
// lock for minutes) from taking every thread of the pool.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace vesk::core {
class Runtime;
}

namespace vesk::desktop {

class BlockingLane {
 public:
  explicit BlockingLane(std::size_t cap) : cap_(cap) {}
  // Any thread. `task` must not throw.
  void run(core::Runtime& runtime, std::function<void()> task);

 private:
  void start(core::Runtime& runtime, std::function<void()> task);
  std::mutex mu_;
  std::size_t cap_;
  std::size_t running_ = 0;
  std::deque<std::function<void()>> waiting_;
};

}  // namespace vesk::desktop
