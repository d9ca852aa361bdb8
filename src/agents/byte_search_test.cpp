#include "agents/byte_search.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace vesk::agents {
namespace {

TEST(FindBytes, AgreesWithMemmemAtEveryAlignment) {
  const std::string needle = "\"type\":\"";
  std::mt19937 rng(7);
  const std::string alphabet = "\"type:y, {}";
  for (int round = 0; round < 2000; ++round) {
    std::string hay(rng() % 120, ' ');
    for (char& c : hay) c = alphabet[rng() % alphabet.size()];
    if (rng() % 2 != 0 && hay.size() >= needle.size()) hay.replace(rng() % (hay.size() - needle.size() + 1), needle.size(), needle);
    const void* want = ::memmem(hay.data(), hay.size(), needle.data(), needle.size());
    EXPECT_EQ(static_cast<const void*>(find_bytes(hay, needle, 2, 6)), want) << hay;
    EXPECT_EQ(static_cast<const void*>(find_bytes_sse2(hay, needle, 2, 6)), want) << hay;
  }
  EXPECT_EQ(find_bytes("", needle, 2, 6), nullptr);
}

TEST(FindBytes, PaddedSearchNeverReportsAMatchInThePadding) {
  const std::string needle = "\"type\":\"";
  std::mt19937 rng(11);
  const std::string alphabet = "\"type:y, {}";
  for (int round = 0; round < 2000; ++round) {
    std::string hay(rng() % 200, ' ');
    for (char& c : hay) c = alphabet[rng() % alphabet.size()];
    if (rng() % 2 != 0 && hay.size() >= needle.size()) hay.replace(rng() % (hay.size() - needle.size() + 1), needle.size(), needle);
    // The padding after the text starts with a match that straddles its end, then holds a whole one.
    const std::string buffer = hay + needle + needle + std::string(64, ' ');
    const std::string_view view(buffer.data(), hay.size());
    const void* want = ::memmem(hay.data(), hay.size(), needle.data(), needle.size());
    const char* got = find_bytes_padded(view, needle, 2, 6);
    EXPECT_EQ(got == nullptr ? -1 : got - buffer.data(), want == nullptr ? -1 : static_cast<const char*>(want) - hay.data())
        << hay;
  }
}

}  // namespace
}  // namespace vesk::agents
