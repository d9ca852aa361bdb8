#pragma once
// Reading a file one line at a time through a fixed buffer, for the JSONL readers.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <memory>

namespace vesk::util {

// Owns an open file descriptor and reads it in chunks of `buffer_size` bytes. Lines may be longer
// than the buffer: it grows to hold the longest line met.
class LineReader {
 public:
  // Readable bytes that always follow a returned line inside the buffer, so a parser that reads
  // ahead (simdjson needs 64) can take the line in place.
  static constexpr std::size_t kTailPadding = 64;

  LineReader(int fd, std::size_t buffer_size);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // True once a read failed; the reader then reports the end of the file.
  bool failed() const { return failed_; }

 private:
  friend std::optional<std::string_view> next_line(LineReader& reader);
  bool fill();

  int fd_;
  std::unique_ptr<char[]> buf_;  // left uninitialised: every file would otherwise pay a memset
  std::size_t cap_;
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
