#include "agents/session_merge.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vesk::agents {
namespace {

// Eight bytes of `s` from `at` as one big-endian number, zero past its end: numbers compare as the
// bytes do, and a path ending sooner sorts first, as it does among strings (no path holds a NUL).
std::uint64_t word_at(std::string_view s, std::size_t at) {
  std::uint64_t w = 0;
  for (std::size_t i = at; i < at + 8; ++i) w = (w << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
  return w;
}

// The length of the start `a` and `b` share, at most `most`.
std::size_t shared_start(std::string_view a, std::string_view b, std::size_t most) {
  const std::size_t n = std::min({most, a.size(), b.size()});
  if (std::memcmp(a.data(), b.data(), n) == 0) return n;
  std::size_t i = 0;
  while (a[i] == b[i]) ++i;
  return i;
}

// How far ahead of its use a summary is fetched, since the reading threads wrote the summaries.
constexpr std::size_t kAhead = 8;

}  // namespace

std::vector<core::SessionSummary> merge_newest_first(std::vector<std::optional<core::SessionSummary>>& claude,
                                               std::vector<core::SessionSummary>& codex, std::size_t limit) {
  // Sorted through compact keys, then each summary moved once into its place, so no whole summary
  // is compared or moved about. Files written within one clock tick share their time, so ties are
  // common. Past the start every path shares, the paths fall into groups by their next byte (one
  // per agent's home, say); 16 bytes after the start a group's paths share settle nearly all ties
  // without reaching the paths again.
  struct Key {
    std::int64_t updated_at;
    std::uint32_t group = 0;
    std::uint64_t high = 0, low = 0;
    const std::string* file;
    core::SessionSummary* summary;
  };
  std::vector<Key> keys;
  keys.reserve(claude.size() + codex.size());
  for (auto& s : claude) {
    if (s) keys.push_back(Key{.updated_at = s->updated_at, .file = &s->file, .summary = &*s});
  }
  for (auto& s : codex) keys.push_back(Key{.updated_at = s.updated_at, .file = &s.file, .summary = &s});
  if (keys.empty()) return {};

  const std::string_view first = *keys.front().file;
  std::size_t shared = first.size();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i + kAhead < keys.size()) __builtin_prefetch(keys[i + kAhead].file->data());
    shared = shared_start(first, *keys[i].file, shared);
  }
  // Group 0 is a path that ends where the shared start does: it sorts before the longer ones.
  std::array<const std::string*, 257> group_first{};
  std::array<std::size_t, 257> group_shared{};
  for (auto& k : keys) {
    k.group = k.file->size() > shared ? 1u + static_cast<unsigned char>((*k.file)[shared]) : 0u;
    if (group_first[k.group] == nullptr) {
      group_first[k.group] = k.file;
      group_shared[k.group] = k.file->size();
    } else {
      group_shared[k.group] = shared_start(*group_first[k.group], *k.file, group_shared[k.group]);
    }
  }
  for (auto& k : keys) {
    k.high = word_at(*k.file, group_shared[k.group]);
    k.low = word_at(*k.file, group_shared[k.group] + 8);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.updated_at != b.updated_at) return a.updated_at > b.updated_at;
    if (a.group != b.group) return a.group < b.group;
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return *a.file < *b.file;
  });

  const std::size_t n = std::min(limit, keys.size());
  std::vector<core::SessionSummary> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      const char* next = reinterpret_cast<const char*>(keys[i + kAhead].summary);
      for (std::size_t line = 0; line < sizeof(core::SessionSummary); line += 64) __builtin_prefetch(next + line);
    }
    out.push_back(std::move(*keys[i].summary));
  }
  return out;
}

}  // namespace vesk::agents
