#pragma once
// Runs independent jobs on a few threads; the calling thread works too, so a failure to start a
// thread only makes the run slower.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace vesk::util {

// Starts `count` threads that each run `work`, into `pool`, one after another; a thread that
// cannot be started only leaves more work to the others.
template <class Work>
void start_threads(std::vector<std::jthread>& pool, std::size_t count, const Work& work) {
  for (std::size_t t = 0; t < count; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      return;
    }
  }
}

// Calls job(i) once for every i below `count`, on up to `threads` threads in all.
template <class Job>
void run_parallel(std::size_t count, std::size_t threads, const Job& job) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) job(i);
  };
  std::vector<std::jthread> pool;
  start_threads(pool, std::min(threads, count) > 0 ? std::min(threads, count) - 1 : 0, work);
  work();
}

}  // namespace vesk::util
