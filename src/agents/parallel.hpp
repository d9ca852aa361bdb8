#pragma once
// How many threads the session readers use.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "util/parallel.hpp"

namespace vesk::agents {

using util::run_parallel;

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
