#include "desktop/blocking_lane.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/runtime.hpp"

namespace vesk::desktop {
namespace {

TEST(BlockingLane, RunsAtMostItsCapAtOnceAndEveryTaskInTheEnd) {
  core::Runtime runtime(1, 4);
  BlockingLane lane(2);
  std::atomic<int> running{0}, most{0}, done{0};
  std::mutex mu;
  std::condition_variable met;
  for (int i = 0; i < 7; ++i) {
    lane.run(runtime, [&] {
      const int now = ++running;
      for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
      }
      { std::lock_guard<std::mutex> hold(mu); }  // a waiter between its check and its sleep sees this
      met.notify_all();
      // The first tasks stay until two have run at once, so the cap is reached however slowly
      // the threads start; a lane that ran one at a time fails here after the bound.
      {
        std::unique_lock<std::mutex> hold(mu);
        met.wait_for(hold, std::chrono::seconds(30), [&] { return most.load() >= 2; });
      }
      --running;
      ++done;
    });
  }
  // The pool's other threads stay free for other blocking work meanwhile.
  std::atomic<bool> other{false};
  runtime.spawn_blocking([&] { other = true; });
  runtime.join();
  EXPECT_EQ(done.load(), 7);
  EXPECT_EQ(most.load(), 2);
  EXPECT_TRUE(other.load());
}

}  // namespace
}  // namespace vesk::desktop
