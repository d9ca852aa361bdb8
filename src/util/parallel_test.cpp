#include "util/parallel.hpp"

#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <set>

namespace vesk::util {
namespace {

// Every thread asked for runs the work once, all of them at the same time (each waits for the
// others), and all have ended when the pool is gone.
TEST(StartThreads, EachThreadAskedForRunsTheWorkOnce) {
  for (const std::size_t count : {0u, 1u, 2u, 3u, 7u, 20u}) {
    SCOPED_TRACE(count);
    std::mutex mutex;
    std::set<std::thread::id> ran;
    std::size_t runs = 0;
    std::latch all_running(static_cast<std::ptrdiff_t>(count));
    {
      std::vector<std::jthread> pool;
      start_threads(pool, count, [&] {
        {
          std::lock_guard<std::mutex> hold(mutex);
          ran.insert(std::this_thread::get_id());
          ++runs;
        }
        all_running.arrive_and_wait();
      });
    }
    EXPECT_EQ(runs, count);
    EXPECT_EQ(ran.size(), count);
    EXPECT_FALSE(ran.contains(std::this_thread::get_id()));
  }
}

TEST(RunParallel, EveryJobRunsOnce) {
  for (const std::size_t threads : {1u, 2u, 5u, 64u}) {
    SCOPED_TRACE(threads);
    std::vector<std::atomic<int>> done(300);
    run_parallel(done.size(), threads, [&](std::size_t i) { done[i].fetch_add(1); });
    for (const auto& d : done) EXPECT_EQ(d.load(), 1);
  }
}

}  // namespace
}  // namespace vesk::util
