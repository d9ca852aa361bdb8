#include "agents/capped_lines.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/file_system.hpp"

namespace vesk::agents {

// Room for three chunks: a line's tail moves to the front once every second read rather than at
// each (tool outputs make such tails large).
CappedLineReader::CappedLineReader(int fd, std::size_t buffer_size, std::size_t max_line, std::uint64_t max_total,
                                   util::ReadBuffer* reuse, std::uint64_t known_size)
    : fd_(fd),
      reuse_(reuse),
      chunk_(std::max<std::size_t>(buffer_size, 1)),
      max_line_(max_line),
      left_(max_total),
      known_size_(known_size) {
  util::ReadBuffer none;
  buf_.take(reuse_ != nullptr ? *reuse_ : none, 3 * chunk_ + kTailPadding);
}

CappedLineReader::~CappedLineReader() {
  if (fd_ >= 0) ::close(fd_);
  if (reuse_ != nullptr) buf_.give(*reuse_);
}

Result<std::size_t> CappedLineReader::fill() {
  if (eof_) return 0;
  // Held lines are at most max_line bytes, so the buffer never grows beyond that and three chunks.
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
    if (errno != EINTR) return fail(core::io_error(errno));
  }
}

Result<std::optional<std::string_view>> CappedLineReader::next() {
  auto memchr_feed = [](const char*, const char* from, const char* to) {
    return static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(to - from)));
  };
  return next_by(memchr_feed);
}

}  // namespace vesk::agents
