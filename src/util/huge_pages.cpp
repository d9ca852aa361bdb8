/*
 * Advises the kernel to use huge pages for large blocks. Until a nonzero threshold is stored, or
 * where MADV_HUGEPAGE is not defined, no advice is given.
 */
#include "util/huge_pages.hpp"

#include <atomic>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vesk::util {
namespace {

std::atomic<std::size_t> g_mapped_from{0};

}  // namespace

void blocks_mapped_from(std::size_t threshold) { g_mapped_from.store(threshold, std::memory_order_relaxed); }

void prefer_huge_pages(void* data, std::size_t size) {
#if defined(MADV_HUGEPAGE)
  const std::size_t threshold = g_mapped_from.load(std::memory_order_relaxed);
  if (threshold == 0 || size < threshold) return;
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  // Only whole 2 MiB pages inside the block count: 6 MiB starting at 3 MiB gives 4 to 8 MiB.
  const std::uintptr_t first = (start + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t end = (start + size) & ~(kHuge - 1);
  if (end > first) (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace vesk::util
