#include "util/line_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace vesk::util {

LineReader::LineReader(int fd, std::size_t buffer_size)
    : fd_(fd), buf_(new char[buffer_size + kTailPadding]), cap_(buffer_size + kTailPadding), chunk_(buffer_size) {}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

// Moves the unread tail to the front, grows the buffer when the tail fills it, and reads one chunk.
bool LineReader::fill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buf_.get(), buf_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (cap_ - end_ < chunk_ + kTailPadding) {
    // A line longer than the buffer: grow geometrically so a long line costs linear time.
    const std::size_t want = std::max(cap_ * 2, end_ + chunk_ + kTailPadding);
    std::unique_ptr<char[]> bigger(new char[want]);
    std::memcpy(bigger.get(), buf_.get(), end_);
    buf_ = std::move(bigger);
    cap_ = want;
  }
  for (;;) {
    const ssize_t got = ::read(fd_, buf_.get() + end_, chunk_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed_ = true;
    eof_ = true;
    return false;
  }
}

std::optional<std::string_view> next_line(LineReader& r) {
  std::size_t scanned = r.begin_;
  for (;;) {
    const char* base = r.buf_.get();
    const void* nl = std::memchr(base + scanned, '\n', r.end_ - scanned);
    if (nl != nullptr) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(nl) - base);
      std::string_view line(base + r.begin_, at - r.begin_);
      r.begin_ = at + 1;
      return line;
    }
    scanned = r.end_ - r.begin_;  // offsets move to the front in fill()
    if (!r.fill()) {
      if (r.failed_) {
        r.begin_ = r.end_ = 0;
        return std::nullopt;
      }
      if (r.end_ == r.begin_) return std::nullopt;
      std::string_view line(r.buf_.get() + r.begin_, r.end_ - r.begin_);
      r.begin_ = r.end_;
      return line;
    }
  }
}

std::string newlines_to_spaces(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

}  // namespace vesk::util
