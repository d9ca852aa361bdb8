#include "agents/capped_lines.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/file_system.hpp"

namespace vesk::agents {

CappedLineReader::CappedLineReader(int fd, std::size_t buffer_size, std::size_t max_line, std::uint64_t max_total)
    : fd_(fd), chunk_(buffer_size), max_line_(max_line), left_(max_total) {}

CappedLineReader::~CappedLineReader() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::size_t> CappedLineReader::read_some(char* into, std::size_t want) {
  want = static_cast<std::size_t>(std::min<std::uint64_t>(want, left_));
  if (want == 0) return 0;
  for (;;) {
    const ssize_t got = ::read(fd_, into, want);
    if (got >= 0) {
      left_ -= static_cast<std::uint64_t>(got);
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) return fail(util::io_error(errno));
  }
}

Result<std::optional<std::string_view>> CappedLineReader::next() {
  line_.clear();
  bool too_long = false;
  for (;;) {
    if (pos_ == len_) {
      if (eof_) break;
      auto got = read_some(chunk_.data(), chunk_.size());
      if (!got) return fail(got.error());
      if (*got == 0) {
        eof_ = true;
        break;
      }
      pos_ = 0;
      len_ = *got;
    }
    const char* start = chunk_.data() + pos_;
    const auto* nl = static_cast<const char*>(std::memchr(start, '\n', len_ - pos_));
    const std::size_t take = nl ? static_cast<std::size_t>(nl - start) : len_ - pos_;
    if (nl && !too_long && line_.empty() && take + 1 <= max_line_) {
      // A whole line inside the buffer is handed out in place.
      pos_ += take + 1;
      return std::optional<std::string_view>(std::string_view(start, take));
    }
    if (!too_long) {
      // The limit counts the line feed, so a line of exactly max_line - 1 bytes and its feed fits.
      const std::size_t with_feed = line_.size() + take + (nl ? 1 : 0);
      if (with_feed > max_line_) {
        too_long = true;
        line_.clear();
        line_.shrink_to_fit();
      } else {
        line_.append(start, take);
      }
    }
    pos_ += take + (nl ? 1 : 0);
    if (nl) {
      if (!too_long) return std::optional<std::string_view>(line_);
      too_long = false;
    }
  }
  if (too_long || line_.empty()) return std::optional<std::string_view>();
  return std::optional<std::string_view>(line_);
}

}  // namespace vesk::agents
