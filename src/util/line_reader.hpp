#pragma once
// Reading a file one line at a time through a fixed buffer, for the JSONL readers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <memory>

namespace vesk::util {

// Storage that readers borrow and hand back, so one thread's readers reuse it from file to file
// instead of allocating (and faulting in) a fresh buffer for each.
struct ReadBuffer {
  // What a reader hands back at most: a file with one huge line must not pin its buffer.
  static constexpr std::size_t kKeep = 1024 * 1024;
  std::unique_ptr<char[]> data;  // left uninitialised: every file would otherwise pay a memset
  std::size_t capacity = 0;

  // At least `want` bytes: the kept storage when it is large enough, else a new one.
  void take(ReadBuffer& from, std::size_t want);
  // Hands the storage back to `to` when it is not too large.
  void give(ReadBuffer& to);
  // Room for `more` bytes after the held bytes [begin, end): they move to the front when that
  // frees enough, else the storage grows geometrically, so a long line costs linear time.
  void make_room(std::size_t& begin, std::size_t& end, std::size_t more);
};

// Owns an open file descriptor and reads it in chunks of `buffer_size` bytes. Lines may be longer
// than the buffer: it grows to hold the longest line met.
class LineReader;
template <class FindFeed>
std::optional<std::string_view> next_line_by(LineReader& reader, FindFeed& find_feed);

class LineReader {
 public:
  // Readable bytes that always follow a returned line inside the buffer, so a parser that reads
  // ahead (simdjson needs 64) can take the line in place.
  static constexpr std::size_t kTailPadding = 64;

  // With `reuse`, the buffer is borrowed from it and handed back at the end. `known_size`: the
  // file's size when it was opened, when it is a regular file; a short read that reaches it ends the
  // file without one more read to see the end.
  static constexpr std::uint64_t kUnknownSize = ~std::uint64_t{0};
  LineReader(int fd, std::size_t buffer_size, ReadBuffer* reuse = nullptr, std::uint64_t known_size = kUnknownSize);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // True once a read failed; the reader then reports the end of the file.
  bool failed() const { return failed_; }

 private:
  template <class FindFeed>
  friend std::optional<std::string_view> next_line_by(LineReader& reader, FindFeed& find_feed);
  bool fill();

  int fd_;
  ReadBuffer buf_;
  ReadBuffer* reuse_;
  std::size_t chunk_;
  std::size_t begin_ = 0;  // first unread byte
  std::size_t end_ = 0;    // one past the last buffered byte
  std::uint64_t known_size_;
  std::uint64_t read_ = 0;  // bytes read from the file so far
  bool eof_ = false;
  bool failed_ = false;
};

// The next line without its line feed (a carriage return before it stays), or nothing at the end
// of the file. The view stays valid until the next call. A read error ends the file: the partial
// line it cut is dropped, so a failing device never loops.
std::optional<std::string_view> next_line(LineReader& reader);

// As `next_line`, with `find_feed(start, from, to)` in place of the search for the line feed: it
// gives the first line feed in [from, to), or nullptr, and may read kTailPadding bytes past `to`.
// For each line it is called on successive stretches that begin where the last one ended, `start`
// being where the line begins (the buffer may move between calls; the line's bytes keep their
// offsets from `start`). A search that passes over a line's bytes can so look for more than its
// end, in the same pass.
template <class FindFeed>
std::optional<std::string_view> next_line_by(LineReader& r, FindFeed& find_feed) {
  std::size_t scanned = 0;  // bytes after begin_ known to hold no line feed
  for (;;) {
    const char* base = r.buf_.data.get();
    if (const char* nl = find_feed(base + r.begin_, base + r.begin_ + scanned, base + r.end_)) {
      const auto at = static_cast<std::size_t>(nl - base);
      std::string_view line(base + r.begin_, at - r.begin_);
      r.begin_ = at + 1;
      return line;
    }
    scanned = r.end_ - r.begin_;
    if (!r.fill()) {
      if (r.failed_) {
        r.begin_ = r.end_ = 0;
        return std::nullopt;
      }
      if (r.end_ == r.begin_) return std::nullopt;
      std::string_view line(r.buf_.data.get() + r.begin_, r.end_ - r.begin_);
      r.begin_ = r.end_;
      return line;
    }
  }
}

// A copy in which every carriage return and every line feed becomes one space.
std::string newlines_to_spaces(std::string_view text);

}  // namespace vesk::util
