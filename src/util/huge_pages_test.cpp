#include "util/huge_pages.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vesk::util {
namespace {

// The stretches of [from, to) that this process has marked for huge pages ("hg" in VmFlags).
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> huge_marked(std::uintptr_t from, std::uintptr_t to) {
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> out;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  std::uintptr_t start = 0, end = 0;
  while (std::getline(smaps, line)) {
    std::uintptr_t a = 0, b = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> a >> dash >> b && dash == '-') {
      start = a;
      end = b;
    } else if (line.starts_with("VmFlags:") && line.find(" hg") != std::string::npos && start < to && end > from) {
      out.emplace_back(start, end);
    }
  }
  return out;
}

TEST(HugePages, TheRequestStaysInsideTheBlockAndOnlyAboveTheProgramsThreshold) {
  constexpr std::size_t kMiB = 1 << 20;
  const std::size_t span = 12 * kMiB;
  void* region = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(region, MAP_FAILED);
  const auto base = reinterpret_cast<std::uintptr_t>(region);
  // A block that starts and ends off the 2 MiB boundaries, with the rest of the region around it.
  char* block = static_cast<char*>(region) + 3 * kMiB + 4096;
  const std::size_t size = 6 * kMiB;

  prefer_huge_pages(block, size);  // no threshold given: nothing
  EXPECT_TRUE(huge_marked(base, base + span).empty());

  blocks_mapped_from(8 * kMiB);
  prefer_huge_pages(block, size);  // below it: nothing
  EXPECT_TRUE(huge_marked(base, base + span).empty());

  blocks_mapped_from(kMiB);
  prefer_huge_pages(block, size);
  const auto marked = huge_marked(base, base + span);
  const auto first = reinterpret_cast<std::uintptr_t>(block);
  // A kernel built with huge pages marks the stretches whatever its current policy.
  if (std::filesystem::exists("/sys/kernel/mm/transparent_hugepage")) EXPECT_FALSE(marked.empty());
  for (const auto& [from, to] : marked) {
    EXPECT_GE(from, first);
    EXPECT_LE(to, first + size);
  }
  blocks_mapped_from(0);
  munmap(region, span);
}

}  // namespace
}  // namespace vesk::util
