#pragma once
// Line reading with bounds, for files whose lines or length are not to be trusted: lines above a
// size are skipped whole without being held, and reading stops at a total size.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/error.hpp"
#include "util/line_reader.hpp"

namespace vesk::agents {

class CappedLineReader {
 public:
  // Readable bytes that always follow a returned line, so a parser that reads ahead can take it in
  // place.
  static constexpr std::size_t kTailPadding = util::LineReader::kTailPadding;

  // Takes ownership of `fd`. `max_line` counts the line feed; `max_total` bytes are read at most.
  // With `reuse`, the buffer is borrowed from it and handed back at the end. `known_size` as for
  // `util::LineReader`.
  CappedLineReader(int fd, std::size_t buffer_size, std::size_t max_line, std::uint64_t max_total,
                   util::ReadBuffer* reuse = nullptr, std::uint64_t known_size = util::LineReader::kUnknownSize);
  ~CappedLineReader();
  CappedLineReader(const CappedLineReader&) = delete;
  CappedLineReader& operator=(const CappedLineReader&) = delete;

  // The next line that fits (without its line feed), nothing at the end (or the total cap), or the
  // Io error of a failed read. The view points into the buffer and stays valid until the next call.
  [[nodiscard]] Result<std::optional<std::string_view>> next();
  // As `next`, with `find_feed` in place of the search for the line feed, as for
  // `util::next_line_by`: a search that passes over a line's bytes can look for more in the same
  // pass. A line too long to hold starts over at each stretch.
  template <class FindFeed>
  [[nodiscard]] Result<std::optional<std::string_view>> next_by(FindFeed& find_feed);

 private:
  // Reads one chunk after the buffered bytes; 0 at the end.
  [[nodiscard]] Result<std::size_t> fill();

  int fd_;
  util::ReadBuffer buf_;
  util::ReadBuffer* reuse_;
  std::size_t chunk_;
  std::size_t begin_ = 0, end_ = 0;  // the unread bytes
  std::size_t scanned_ = 0;          // of them, how many are known to hold no line feed
  std::size_t max_line_;
  std::uint64_t left_;
  std::uint64_t known_size_;
  std::uint64_t read_ = 0;
  bool skipping_ = false;  // inside a line too long to hold
  bool eof_ = false;
};

template <class FindFeed>
Result<std::optional<std::string_view>> CappedLineReader::next_by(FindFeed& find_feed) {
  for (;;) {
    const char* base = buf_.data.get();
    if (const char* nl = find_feed(base + begin_, base + begin_ + scanned_, base + end_)) {
      const auto at = static_cast<std::size_t>(nl - base);
      const std::size_t start = begin_;
      begin_ = at + 1;
      scanned_ = 0;
      // The limit counts the line feed, so a line of exactly max_line - 1 bytes and its feed fits.
      if (skipping_ || at - start + 1 > max_line_) {
        skipping_ = false;
        continue;
      }
      return std::optional<std::string_view>(std::string_view(base + start, at - start));
    }
    // No feed yet: a line that can no longer fit is dropped at once rather than held.
    if (skipping_ || end_ - begin_ > max_line_) {
      skipping_ = true;
      begin_ = end_ = 0;
    }
    scanned_ = end_ - begin_;
    auto got = fill();
    if (!got) return fail(got.error());
    if (*got == 0) {
      if (skipping_ || begin_ == end_) return std::optional<std::string_view>();
      const std::size_t start = begin_;
      begin_ = end_;
      scanned_ = 0;
      return std::optional<std::string_view>(std::string_view(buf_.data.get() + start, end_ - start));
    }
  }
}

}  // namespace vesk::agents
