/*
 * Limits the pool threads in use by counting workers: run either takes a slot and starts a worker
 * or queues the task, and a worker takes queued tasks one after another before it gives its slot
 * back.
 */
#include "desktop/blocking_lane.hpp"

#include <utility>

#include "core/runtime.hpp"

namespace vesk::desktop {

void BlockingLane::run(core::Runtime& runtime, std::function<void()> task) {
  {
    std::lock_guard<std::mutex> hold(mu_);
    if (running_ >= cap_) {
      waiting_.push_back(std::move(task));
      return;
    }
    ++running_;
  }
  start(runtime, std::move(task));
}

void BlockingLane::start(core::Runtime& runtime, std::function<void()> task) {
  // The worker keeps the addresses of the lane and the runtime, so both must outlive it.
  runtime.spawn_blocking([this, &runtime, task = std::move(task)]() mutable {
    for (;;) {
      task();
      // Taken only after the task has finished, so tasks run without the lock. Checking the queue
      // and giving up the slot happen under one hold; otherwise run could queue a task just as the
      // last worker leaves, and nothing would pick it up.
      std::lock_guard<std::mutex> hold(mu_);
      if (waiting_.empty()) {
        --running_;
        return;
      }
      // This thread carries on with the next waiting task.
      task = std::move(waiting_.front());
      waiting_.pop_front();
    }
  });
}

}  // namespace vesk::desktop
