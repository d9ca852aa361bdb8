#include "agents/byte_search.hpp"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vesk::agents {

namespace {

const char* scalar_find(const char* p, const char* end, std::string_view needle) {
  if (static_cast<std::size_t>(end - p) < needle.size()) return nullptr;
  return static_cast<const char*>(::memmem(p, static_cast<std::size_t>(end - p), needle.data(), needle.size()));
}

// Both probes loaded at each block offset; candidates confirmed with memcmp.
__attribute__((target("avx2"))) const char* find_avx2(const char* p, const char* end, std::string_view needle,
                                                     std::size_t a, std::size_t b) {
  const __m256i va = _mm256_set1_epi8(needle[a]);
  const __m256i vb = _mm256_set1_epi8(needle[b]);
  const std::size_t span = 32 + needle.size();
  while (static_cast<std::size_t>(end - p) >= span) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + a));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + b));
    auto mask = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(x, va), _mm256_cmpeq_epi8(y, vb))));
    while (mask != 0) {
      const int bit = __builtin_ctz(mask);
      if (std::memcmp(p + bit, needle.data(), needle.size()) == 0) return p + bit;
      mask &= mask - 1;
    }
    p += 32;
  }
  return scalar_find(p, end, needle);
}

__attribute__((target("avx2"))) const char* find_avx2_padded(const char* p, const char* end, std::string_view needle,
                                                            std::size_t a, std::size_t b) {
  if (static_cast<std::size_t>(end - p) < needle.size()) return nullptr;
  const char* last = end - needle.size();  // the last place a match can start
  const __m256i va = _mm256_set1_epi8(needle[a]);
  const __m256i vb = _mm256_set1_epi8(needle[b]);
  for (; p <= last; p += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + a));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + b));
    auto mask = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(x, va), _mm256_cmpeq_epi8(y, vb))));
    if (const auto starts = static_cast<std::size_t>(last - p) + 1; starts < 32) mask &= (1u << starts) - 1;
    while (mask != 0) {
      const int bit = __builtin_ctz(mask);
      if (std::memcmp(p + bit, needle.data(), needle.size()) == 0) return p + bit;
      mask &= mask - 1;
    }
  }
  return nullptr;
}

// The first confirmed match among the candidate starts in `mask`, counted from `at`.
const char* confirm(const char* at, std::uint64_t mask, std::string_view needle) {
  for (; mask != 0; mask &= mask - 1) {
    const char* hit = at + __builtin_ctzll(mask);
    if (std::memcmp(hit, needle.data(), needle.size()) == 0) return hit;
  }
  return nullptr;
}

// 64 bytes a step where the processor has AVX-512BW, two steps a turn while far from the end.
__attribute__((target("avx512f,avx512bw,bmi"))) const char* find_avx512_padded(const char* p, const char* end,
                                                                             std::string_view needle, std::size_t a,
                                                                             std::size_t b) {
  if (static_cast<std::size_t>(end - p) < needle.size()) return nullptr;
  const char* last = end - needle.size();
  const __m512i va = _mm512_set1_epi8(needle[a]);
  const __m512i vb = _mm512_set1_epi8(needle[b]);
  for (; last - p >= 128; p += 128) {
    const std::uint64_t m0 = _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + a), va),
                                                         _mm512_loadu_si512(p + b), vb);
    const std::uint64_t m1 = _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + 64 + a), va),
                                                         _mm512_loadu_si512(p + 64 + b), vb);
    if ((m0 | m1) == 0) continue;
    if (const char* hit = confirm(p, m0, needle)) return hit;
    if (const char* hit = confirm(p + 64, m1, needle)) return hit;
  }
  for (; p <= last; p += 64) {
    std::uint64_t mask = _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + a), va),
                                                     _mm512_loadu_si512(p + b), vb);
    if (const auto starts = static_cast<std::size_t>(last - p) + 1; starts < 64) mask &= (std::uint64_t{1} << starts) - 1;
    if (const char* hit = confirm(p, mask, needle)) return hit;
  }
  return nullptr;
}

const char* find_sse2(const char* p, const char* end, std::string_view needle, std::size_t a, std::size_t b) {
  const __m128i va = _mm_set1_epi8(needle[a]);
  const __m128i vb = _mm_set1_epi8(needle[b]);
  const std::size_t span = 16 + needle.size();
  while (static_cast<std::size_t>(end - p) >= span) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + a));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + b));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(y, vb))));
    while (mask != 0) {
      const int bit = __builtin_ctz(mask);
      if (std::memcmp(p + bit, needle.data(), needle.size()) == 0) return p + bit;
      mask &= mask - 1;
    }
    p += 16;
  }
  return scalar_find(p, end, needle);
}

// A needle compared where a candidate starts. Up to 8 bytes it is one masked word: the one-pass
// searches may read past a stretch's end, and a call to memcmp per candidate costs more than the
// search between candidates.
class NeedleAt {
 public:
  explicit NeedleAt(std::string_view needle) : needle_(needle) {
    if (needle.size() <= 8) {
      std::memcpy(&word_, needle.data(), needle.size());
      mask_ = needle.size() == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * needle.size())) - 1;
    }
  }
  // `at` is followed by at least 8 readable bytes.
  bool at(const char* at) const {
    if (mask_ == 0) return std::memcmp(at, needle_.data(), needle_.size()) == 0;
    std::uint64_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return (bytes & mask_) == word_;
  }

 private:
  std::string_view needle_;
  std::uint64_t word_ = 0, mask_ = 0;
};

// Whether the 64 bytes at `q` hold a line feed or a start with both probes.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline std::uint64_t feed_or_candidate(
    const char* q, __m512i feed, __m512i va, __m512i vb, std::size_t a, std::size_t b) {
  return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(q), feed) |
         _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(q + a), va), _mm512_loadu_si512(q + b), vb);
}

// The test of `feed_or_candidate` for the 64 bytes at p from `at_a`, the 64 bytes at p + a, and
// `next`, the 64 after those: the bytes at p + b are `at_a` moved down by D = b - a bytes, so one
// load serves each block and no load straddles two blocks more than once.
template <std::size_t D>
__attribute__((target("avx512f,avx512bw"), always_inline)) inline std::uint64_t feed_or_candidate_shifted(
    __m512i at_a, __m512i next, __m512i feed, __m512i va, __m512i vb) {
  static_assert(D > 0 && D < 16);
  // The zero-masked form with every lane kept is the plain shift; the unmasked one trips GCC's
  // check for uninitialised values inside its own header.
  constexpr __mmask16 kAll = 0xFFFF;
  __m512i at_b;
  if constexpr (D % 4 == 0) {
    at_b = _mm512_maskz_alignr_epi32(kAll, next, at_a, D / 4);
  } else {
    // Within each 16-byte lane: the lane's bytes from D on, then the next lane's first ones.
    at_b = _mm512_alignr_epi8(_mm512_maskz_alignr_epi32(kAll, next, at_a, 4), at_a, D);
  }
  // A line feed at p + a + i: the block's own first a bytes are tested before it is entered.
  return _mm512_cmpeq_epi8_mask(at_a, feed) |
         _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(at_a, va), at_b, vb);
}

bool holds_feed(const char* p, std::size_t n) { return std::memchr(p, '\n', n) != nullptr; }

// Each 64-byte block is tested for a line feed and at the two probes; a candidate start is kept
// when the whole needle lies before the feed (or the end) and matches. With probes 4 or 3 bytes
// apart (the callers' needles), long stretches are passed over loading each block once.
template <std::size_t D>
__attribute__((target("avx512f,avx512bw,bmi"))) const char* feed_and_needles_avx512(
    const char* p, const char* end, std::string_view needle, std::size_t a, std::size_t b, const char* origin,
    std::vector<std::size_t>& starts) {
  const __m512i feed = _mm512_set1_epi8('\n');
  const __m512i va = _mm512_set1_epi8(needle[a]);
  const __m512i vb = _mm512_set1_epi8(needle[b]);
  const auto len = static_cast<std::ptrdiff_t>(needle.size());
  const NeedleAt match(needle);
  for (; p < end; p += 64) {
    // Most of a long line: whole blocks with neither a feed nor a candidate. The loop makes no
    // call, so the patterns stay in registers; its loads end before `end` (a < len).
    if constexpr (D > 0) {
      if (end - p >= 192 + len && !holds_feed(p, a)) {
        __m512i at_a = _mm512_loadu_si512(p + a), next = _mm512_loadu_si512(p + a + 64);
        for (;;) {
          const __m512i after = _mm512_loadu_si512(p + a + 128);
          if ((feed_or_candidate_shifted<D>(at_a, next, feed, va, vb) |
               feed_or_candidate_shifted<D>(next, after, feed, va, vb)) != 0)
            break;
          p += 128;
          if (end - p < 192 + len) break;
          at_a = after;
          next = _mm512_loadu_si512(p + a + 64);
        }
      }
    }
    while (end - p >= 128 + len &&
           (feed_or_candidate(p, feed, va, vb, a, b) | feed_or_candidate(p + 64, feed, va, vb, a, b)) == 0)
      p += 128;
    while (end - p >= 64 + len && feed_or_candidate(p, feed, va, vb, a, b) == 0) p += 64;
    std::uint64_t feeds = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), feed);
    if (const auto left = end - p; left < 64) feeds &= (std::uint64_t{1} << left) - 1;
    const char* stop = feeds != 0 ? p + __builtin_ctzll(feeds) : end;
    // A start at p + i needs i + len <= stop - p; past the last such block no probe is loaded, so
    // the reads stay inside the padding.
    if (const std::ptrdiff_t top = stop - p - len; top >= 0) {
      std::uint64_t cand = _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + a), va),
                                                       _mm512_loadu_si512(p + b), vb);
      if (top < 63) cand &= (std::uint64_t{2} << top) - 1;
      for (; cand != 0; cand &= cand - 1) {
        const char* hit = p + __builtin_ctzll(cand);
        if (match.at(hit)) starts.push_back(static_cast<std::size_t>(hit - origin));
      }
    }
    if (feeds != 0) return stop;
  }
  return nullptr;
}

// The block-at-a-time pass for the probes' distance; 0 where no shifted form is made for it.
const char* feed_and_needles_avx512_for(const char* p, const char* end, std::string_view needle, std::size_t a,
                                        std::size_t b, const char* origin, std::vector<std::size_t>& starts) {
  switch (b - a) {
    case 3: return feed_and_needles_avx512<3>(p, end, needle, a, b, origin, starts);
    case 4: return feed_and_needles_avx512<4>(p, end, needle, a, b, origin, starts);
    default: return feed_and_needles_avx512<0>(p, end, needle, a, b, origin, starts);
  }
}

// The same pass with 32-byte blocks where the processor has AVX2 but not AVX-512BW.
__attribute__((target("avx2"), always_inline)) inline unsigned feed_or_candidate_avx2(const char* q, __m256i feed,
                                                                                    __m256i va, __m256i vb,
                                                                                    std::size_t a, std::size_t b) {
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
  const __m256i candidate =
      _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + a)), va),
                       _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + b)), vb));
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(x, feed), candidate)));
}

__attribute__((target("avx2"))) const char* feed_and_needles_avx2(const char* p, const char* end,
                                                                 std::string_view needle, std::size_t a,
                                                                 std::size_t b, const char* origin,
                                                                 std::vector<std::size_t>& starts) {
  const __m256i feed = _mm256_set1_epi8('\n');
  const __m256i va = _mm256_set1_epi8(needle[a]);
  const __m256i vb = _mm256_set1_epi8(needle[b]);
  const auto len = static_cast<std::ptrdiff_t>(needle.size());
  const NeedleAt match(needle);
  for (; p < end; p += 32) {
    while (end - p >= 64 + len &&
           (feed_or_candidate_avx2(p, feed, va, vb, a, b) | feed_or_candidate_avx2(p + 32, feed, va, vb, a, b)) == 0)
      p += 64;
    while (end - p >= 32 + len && feed_or_candidate_avx2(p, feed, va, vb, a, b) == 0) p += 32;
    auto feeds = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), feed)));
    if (const auto left = end - p; left < 32) feeds &= (1u << left) - 1;
    const char* stop = feeds != 0 ? p + __builtin_ctz(feeds) : end;
    if (const std::ptrdiff_t top = stop - p - len; top >= 0) {
      auto cand = static_cast<unsigned>(_mm256_movemask_epi8(
          _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + a)), va),
                           _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + b)), vb))));
      if (top < 31) cand &= (2u << top) - 1;
      for (; cand != 0; cand &= cand - 1) {
        const char* hit = p + __builtin_ctz(cand);
        if (match.at(hit)) starts.push_back(static_cast<std::size_t>(hit - origin));
      }
    }
    if (feeds != 0) return stop;
  }
  return nullptr;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
const bool kHasAvx512 = __builtin_cpu_supports("avx512bw");

}  // namespace

const char* find_bytes(std::string_view hay, std::string_view needle, std::size_t probe_a, std::size_t probe_b) {
  const char* p = hay.data();
  const char* end = hay.data() + hay.size();
  if (kHasAvx2) return find_avx2(p, end, needle, probe_a, probe_b);
  return find_sse2(p, end, needle, probe_a, probe_b);
}

const char* find_bytes_padded(std::string_view hay, std::string_view needle, std::size_t probe_a, std::size_t probe_b) {
  if (kHasAvx512) return find_avx512_padded(hay.data(), hay.data() + hay.size(), needle, probe_a, probe_b);
  if (kHasAvx2) return find_avx2_padded(hay.data(), hay.data() + hay.size(), needle, probe_a, probe_b);
  return find_sse2(hay.data(), hay.data() + hay.size(), needle, probe_a, probe_b);
}

const char* find_feed_and_needles_apart(std::string_view hay, std::string_view needle, std::size_t probe_a,
                                        std::size_t probe_b, std::vector<std::size_t>& starts) {
  const auto* feed = static_cast<const char*>(std::memchr(hay.data(), '\n', hay.size()));
  const char* end = feed != nullptr ? feed : hay.data() + hay.size();
  for (const char* p = hay.data(); p < end;) {
    const char* hit = find_bytes_padded(std::string_view(p, static_cast<std::size_t>(end - p)), needle, probe_a, probe_b);
    if (hit == nullptr) break;
    starts.push_back(static_cast<std::size_t>(hit - hay.data()));
    p = hit + 1;
  }
  return feed;
}

const char* find_feed_and_needles(std::string_view hay, std::string_view needle, std::size_t probe_a,
                                  std::size_t probe_b, std::vector<std::size_t>& starts) {
  if (kHasAvx512)
    return feed_and_needles_avx512_for(hay.data(), hay.data() + hay.size(), needle, probe_a, probe_b, hay.data(), starts);
  if (kHasAvx2) return find_feed_and_needles_avx2(hay, needle, probe_a, probe_b, starts);
  return find_feed_and_needles_apart(hay, needle, probe_a, probe_b, starts);
}

const char* FeedAndNeedles::operator()(const char* start, const char* from, const char* to) {
  if (from == start) starts_.clear();
  // A match may straddle the end of the last stretch: step back over all but one of its bytes.
  const auto back = std::min<std::size_t>(static_cast<std::size_t>(from - start), needle_.size() - 1);
  const char* at = from - back;
  const std::size_t known = starts_.size();
  const char* feed =
      find_feed_and_needles(std::string_view(at, static_cast<std::size_t>(to - at)), needle_, probe_a_, probe_b_, starts_);
  for (std::size_t i = known; i < starts_.size(); ++i) starts_[i] += static_cast<std::size_t>(at - start);
  return feed;
}

const char* find_feed_and_needles_avx2(std::string_view hay, std::string_view needle, std::size_t probe_a,
                                       std::size_t probe_b, std::vector<std::size_t>& starts) {
  return feed_and_needles_avx2(hay.data(), hay.data() + hay.size(), needle, probe_a, probe_b, hay.data(), starts);
}

const char* find_bytes_sse2(std::string_view hay, std::string_view needle, std::size_t probe_a, std::size_t probe_b) {
  return find_sse2(hay.data(), hay.data() + hay.size(), needle, probe_a, probe_b);
}

}  // namespace vesk::agents
