#pragma once
// A fast search for a short fixed byte pattern, used by the transcript prefilters.

#include <cstddef>
#include <string_view>
#include <vector>

namespace vesk::agents {

// The first occurrence of `needle` (2 to 32 bytes) in `hay`, or nullptr. `probe_a` < `probe_b`
// name two bytes of the needle that are rare in the text; blocks of the text are tested for both
// at once before a full compare. Uses AVX2 where the processor has it.
const char* find_bytes(std::string_view hay, std::string_view needle, std::size_t probe_a, std::size_t probe_b);
// The same for a text followed by at least 64 readable bytes (a line in a reader's padded buffer):
// the last block is read past the end instead of searched byte by byte.
const char* find_bytes_padded(std::string_view hay, std::string_view needle, std::size_t probe_a, std::size_t probe_b);
// One pass over a text followed by at least 64 readable bytes for two things: the first line feed,
// returned (nullptr when there is none), and every occurrence of `needle` that ends before it (or
// before the end of `hay` when there is none), overlapping ones included. Each occurrence's offset
// from the start of `hay` is appended to `starts`, in order. Probes as above.
const char* find_feed_and_needles(std::string_view hay, std::string_view needle, std::size_t probe_a,
                                  std::size_t probe_b, std::vector<std::size_t>& starts);
// A line reader's search for a line's feed (see `util::next_line_by`) that also notes where
// `needle` starts in the line, as offsets from the line's start, in the same pass. The needle and
// probes as above; the needle's bytes must outlive it.
class FeedAndNeedles {
 public:
  FeedAndNeedles(std::string_view needle, std::size_t probe_a, std::size_t probe_b)
      : needle_(needle), probe_a_(probe_a), probe_b_(probe_b) {}
  const char* operator()(const char* start, const char* from, const char* to);
  // Of the line last searched through to its feed.
  const std::vector<std::size_t>& starts() const { return starts_; }

 private:
  std::string_view needle_;
  std::size_t probe_a_, probe_b_;
  std::vector<std::size_t> starts_;
};
// The same pass in 32-byte blocks (the path of processors with AVX2 but not AVX-512BW); to be
// called only where the processor has AVX2.
const char* find_feed_and_needles_avx2(std::string_view hay, std::string_view needle, std::size_t probe_a,
                                       std::size_t probe_b, std::vector<std::size_t>& starts);
// The same without the one-pass search (the path of processors without AVX2).
const char* find_feed_and_needles_apart(std::string_view hay, std::string_view needle, std::size_t probe_a,
                                        std::size_t probe_b, std::vector<std::size_t>& starts);
// The same search with 16-byte blocks only (the path of processors without AVX2).
const char* find_bytes_sse2(std::string_view hay, std::string_view needle, std::size_t probe_a, std::size_t probe_b);

}  // namespace vesk::agents
