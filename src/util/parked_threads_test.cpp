#include "util/parked_threads.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

namespace vesk::util {
namespace {

// Each run lent goes to a thread of its own, all of them at once (each waits for the others), none
// to the caller's; the crew waits for every one; the next crew gets the same threads back.
TEST(ParkedThreads, LendsEachRunToAnIdleThreadAndTheCrewWaitsForAll) {
  ParkedThreads pool(4);
  std::set<std::thread::id> first_ids;
  for (const std::size_t count : {3u, 4u, 9u, 0u}) {
    SCOPED_TRACE(count);
    const std::size_t lent = std::min<std::size_t>(count, 4);
    std::mutex mutex;
    std::set<std::thread::id> ran;
    std::atomic<std::size_t> done{0};
    std::latch all_running(static_cast<std::ptrdiff_t>(lent));
    {
      Crew crew;
      EXPECT_EQ(pool.lend(count, [&] {
        {
          std::lock_guard<std::mutex> hold(mutex);
          ran.insert(std::this_thread::get_id());
        }
        all_running.arrive_and_wait();
        ++done;
      }, crew), lent);
    }
    EXPECT_EQ(done.load(), lent);
    EXPECT_EQ(ran.size(), lent);
    EXPECT_FALSE(ran.contains(std::this_thread::get_id()));
    if (count == 4) first_ids = ran;
    if (count == 9) EXPECT_EQ(ran, first_ids);  // parked, not started anew
  }
}

// A run may lend more; a busy pool lends nothing, and the caller does the work itself.
TEST(ParkedThreads, ARunLendsMoreAndABusyPoolLendsNone) {
  ParkedThreads pool(2);
  std::latch both_running(2), release(1);
  std::size_t lent_inside = 0, lent_busy = 9;
  {
    Crew crew;
    ASSERT_EQ(pool.lend(1, [&] {
      lent_inside = pool.lend(5, [&] {
        both_running.count_down();
        release.wait();
      }, crew);
      if (lent_inside == 0) both_running.count_down();  // fail below rather than hang
      both_running.count_down();
      release.wait();
    }, crew), 1u);
    both_running.wait();
    Crew other;
    lent_busy = pool.lend(3, [] {}, other);
    release.count_down();
  }
  EXPECT_EQ(lent_inside, 1u);
  EXPECT_EQ(lent_busy, 0u);
}

std::size_t threads_of_process() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// A pool starts a thread only when a lend finds none idle, and one that is gone has ended its
// threads, lent or idle.
TEST(ParkedThreads, StartsThreadsOnlyWhenLentAndEndsThemWhenGone) {
  const std::size_t before = threads_of_process();
  std::atomic<int> runs{0};
  {
    ParkedThreads pool(3);
    // At most: a thread of an earlier test may still be leaving the list of tasks.
    EXPECT_LE(threads_of_process(), before);
    Crew crew;
    pool.lend(2, [&] { ++runs; }, crew);
    crew.wait();
  }
  EXPECT_EQ(runs.load(), 2);
  ParkedThreads none(0);
  Crew crew;
  EXPECT_EQ(none.lend(4, [] {}, crew), 0u);
}

}  // namespace
}  // namespace vesk::util
