#include "agents/cache_inserts.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vesk::agents {
namespace {

// Readers that find the cache taken leave their entries to others: once finished, every entry is
// in, and one for a path already cached replaced the old.
TEST(CacheInserts, EveryEntryIsStoredWhoeverHoldsTheCache) {
  SessionCache cache;
  cache["p0"] = CachedSession{1, 1, std::nullopt};
  cache["kept"] = CachedSession{2, 2, std::nullopt};
  constexpr int kThreads = 8, kEach = 2000;
  {
    CacheInserts inserts(cache);
    {
      std::vector<std::jthread> readers;
      for (int t = 0; t < kThreads; ++t) {
        readers.emplace_back([&, t] {
          for (int i = t; i < kThreads * kEach; i += kThreads) inserts.put("p" + std::to_string(i), CachedSession{i, 7, std::nullopt});
        });
      }
    }
    inserts.finish();
  }
  ASSERT_EQ(cache.size(), static_cast<std::size_t>(kThreads * kEach + 1));
  for (int i = 0; i < kThreads * kEach; ++i) EXPECT_EQ(cache.at("p" + std::to_string(i)).mtime_ms, i);
  EXPECT_EQ(cache.at("kept").mtime_ms, 2);
}

}  // namespace
}  // namespace vesk::agents
