#include "agents/capped_lines.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/file_system.hpp"

namespace vesk::agents {

// Room for two chunks: a line's tail moves to the front only once every second read.
CappedLineReader::CappedLineReader(int fd, std::size_t buffer_size, std::size_t max_line, std::uint64_t max_total,
                                   util::ReadBuffer* reuse, std::uint64_t known_size)
    : fd_(fd),
      reuse_(reuse),
      chunk_(std::max<std::size_t>(buffer_size, 1)),
      max_line_(max_line),
      left_(max_total),
      known_size_(known_size) {
  util::ReadBuffer none;
  buf_.take(reuse_ != nullptr ? *reuse_ : none, 2 * chunk_ + kTailPadding);
}

CappedLineReader::~CappedLineReader() {
  if (fd_ >= 0) ::close(fd_);
  if (reuse_ != nullptr) buf_.give(*reuse_);
}

Result<std::size_t> CappedLineReader::fill() {
  if (eof_) return 0;
  // Held lines are at most max_line bytes, so the buffer never grows beyond that and two chunks.
  buf_.make_room(begin_, end_, chunk_ + kTailPadding);
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_, left_));
  if (want == 0) {
    eof_ = true;
    return 0;
  }
  for (;;) {
    const ssize_t got = ::read(fd_, buf_.data.get() + end_, want);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      left_ -= static_cast<std::uint64_t>(got);
      read_ += static_cast<std::uint64_t>(got);
      if (static_cast<std::size_t>(got) < want && read_ >= known_size_) eof_ = true;
      return static_cast<std::size_t>(got);
    }
    if (got == 0) {
      eof_ = true;
      return 0;
    }
    if (errno != EINTR) return fail(util::io_error(errno));
  }
}

Result<std::optional<std::string_view>> CappedLineReader::next() {
  for (;;) {
    const char* base = buf_.data.get();
    const char* from = base + begin_ + scanned_;
    const auto* nl = static_cast<const char*>(std::memchr(from, '\n', end_ - begin_ - scanned_));
    if (nl != nullptr) {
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
