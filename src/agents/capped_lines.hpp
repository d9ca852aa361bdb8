#pragma once
// Line reading with bounds, for files whose lines or length are not to be trusted: lines above a
// size are skipped whole without being held, and reading stops at a total size.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

namespace vesk::agents {

class CappedLineReader {
 public:
  // Takes ownership of `fd`. `max_line` counts the line feed; `max_total` bytes are read at most.
  CappedLineReader(int fd, std::size_t buffer_size, std::size_t max_line, std::uint64_t max_total);
  ~CappedLineReader();
  CappedLineReader(const CappedLineReader&) = delete;
  CappedLineReader& operator=(const CappedLineReader&) = delete;

  // The next line that fits (without its line feed), nothing at the end (or the total cap), or the
  // Io error of a failed read. The view (into the buffer, or a copy when a line spans two reads)
  // stays valid until the next call.
  [[nodiscard]] Result<std::optional<std::string_view>> next();

 private:
  [[nodiscard]] Result<std::size_t> read_some(char* into, std::size_t want);

  int fd_;
  std::vector<char> chunk_;
  std::size_t pos_ = 0, len_ = 0;
  std::string line_;
  std::size_t max_line_;
  std::uint64_t left_;
  bool eof_ = false;
};

}  // namespace vesk::agents
