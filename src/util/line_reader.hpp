#pragma once
// Reading a file one line at a time through a fixed buffer, for the JSONL readers.

#include <cstddef>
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
class LineReader {
 public:
  // Readable bytes that always follow a returned line inside the buffer, so a parser that reads
  // ahead (simdjson needs 64) can take the line in place.
  static constexpr std::size_t kTailPadding = 64;

  // With `reuse`, the buffer is borrowed from it and handed back at the end.
  LineReader(int fd, std::size_t buffer_size, ReadBuffer* reuse = nullptr);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // True once a read failed; the reader then reports the end of the file.
  bool failed() const { return failed_; }

 private:
  friend std::optional<std::string_view> next_line(LineReader& reader);
  bool fill();

  int fd_;
  ReadBuffer buf_;
  ReadBuffer* reuse_;
  std::size_t chunk_;
  std::size_t begin_ = 0;  // first unread byte
  std::size_t end_ = 0;    // one past the last buffered byte
  bool eof_ = false;
  bool failed_ = false;
};

// The next line without its line feed (a carriage return before it stays), or nothing at the end
// of the file. The view stays valid until the next call. A read error ends the file: the partial
// line it cut is dropped, so a failing device never loops.
std::optional<std::string_view> next_line(LineReader& reader);

// A copy in which every carriage return and every line feed becomes one space.
std::string newlines_to_spaces(std::string_view text);

}  // namespace vesk::util
