#pragma once
// Runs independent jobs on a few threads; the calling thread works too, so a failure to start a
// thread only makes the run slower.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace vesk::agents {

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

// Threads worth using for `bytes` of reading in `jobs` files: one below a few MiB, else one per
// core. `unsized` of the files were found by name alone, their size unknown until they are opened:
// each is at least looked up, so they get a thread per few dozen.
inline std::size_t reader_threads(std::uint64_t bytes, std::size_t jobs, std::size_t unsized = 0) {
  constexpr std::uint64_t kParallelBytes = 4 * 1024 * 1024;
  constexpr std::size_t kUnsizedPerThread = 32;
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t by_bytes = bytes < kParallelBytes ? 1 : std::min(cores, jobs);
  const std::size_t by_files = std::min(cores, (unsized + kUnsizedPerThread - 1) / kUnsizedPerThread);
  return std::max<std::size_t>({by_bytes, by_files, 1});
}

}  // namespace vesk::agents
