#include "agents/byte_search.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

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

TEST(FindBytes, OnePassFindsTheLineFeedAndEveryNeedleBeforeIt) {
  // The two needles the readers search for, whose probes lie 4 and 3 bytes apart.
  struct Case {
    std::string needle;
    std::size_t a, b;
  };
  for (const Case& c : {Case{"\"type\":\"", 2, 6}, Case{"\"type\"", 2, 5}}) {
    const std::string& needle = c.needle;
    std::mt19937 rng(13);
    for (int round = 0; round < 3000; ++round) {
      // Every other round has long runs without a line feed, and at most one, so whole blocks are
      // passed over; every third is mostly plain letters and up to 700 bytes long, so long stretches
      // are passed over before a needle, a lone probe byte or a feed stops the pass.
      const bool sparse = round % 3 == 0;
      const std::string alphabet = sparse ? std::string(60, 'a') + "\"y:" : round % 2 ? "\"type:y, {}\n" : "\"type:y, {}ab";
      std::string hay(rng() % (sparse ? 700 : 300), ' ');
      for (char& ch : hay) ch = alphabet[rng() % alphabet.size()];
      if (round % 4 == 0 && !hay.empty()) hay[rng() % hay.size()] = '\n';
      for (int k = rng() % 4; k > 0 && hay.size() >= needle.size(); --k)
        hay.replace(rng() % (hay.size() - needle.size() + 1), needle.size(), needle);
      // The padding starts with a needle and a line feed, so reading past the end would show.
      const std::string buffer = hay + needle + "\n" + std::string(64, ' ');
      const std::string_view view(buffer.data(), hay.size());
      const auto feed = hay.find('\n');
      std::vector<std::size_t> want;
      for (std::size_t at = hay.find(needle);
           at != std::string::npos && (feed == std::string::npos || at + needle.size() <= feed); at = hay.find(needle, at + 1))
        want.push_back(at);
      std::vector<decltype(&find_feed_and_needles)> searches = {find_feed_and_needles, find_feed_and_needles_apart};
      if (__builtin_cpu_supports("avx2")) searches.push_back(find_feed_and_needles_avx2);
      for (const auto search : searches) {
        std::vector<std::size_t> got;
        const char* end = search(view, needle, c.a, c.b, got);
        EXPECT_EQ(end == nullptr ? std::string::npos : static_cast<std::size_t>(end - buffer.data()), feed) << hay;
        EXPECT_EQ(got, want) << hay;
      }
    }
  }
}

}  // namespace
}  // namespace vesk::agents
