#include "desktop/blocking_lane.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/runtime.hpp"

namespace vesk::desktop {
namespace {

TEST(BlockingLane, RunsAtMostItsCapAtOnceAndEveryTaskInTheEnd) {
  core::Runtime runtime(1, 4);
  BlockingLane lane(2);
  std::atomic<int> running{0}, most{0}, done{0};
  for (int i = 0; i < 7; ++i) {
    lane.run(runtime, [&] {
      const int now = ++running;
      for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
