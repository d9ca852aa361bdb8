#include "util/line_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace vesk::util {

void ReadBuffer::take(ReadBuffer& from, std::size_t want) {
  if (from.capacity >= want) {
    data = std::move(from.data);
    capacity = from.capacity;
    from.capacity = 0;
    return;
  }
  data.reset(new char[want]);
  capacity = want;
}

void ReadBuffer::give(ReadBuffer& to) {
  if (capacity > kKeep || capacity <= to.capacity) return;
  to.data = std::move(data);
  to.capacity = capacity;
  capacity = 0;
}

void ReadBuffer::make_room(std::size_t& begin, std::size_t& end, std::size_t more) {
  if (capacity - end < more && begin > 0) {
    std::memmove(data.get(), data.get() + begin, end - begin);
    end -= begin;
    begin = 0;
  }
  if (capacity - end < more) {
    const std::size_t want = std::max(capacity * 2, end + more);
    std::unique_ptr<char[]> bigger(new char[want]);
    std::memcpy(bigger.get(), data.get(), end);
    data = std::move(bigger);
    capacity = want;
  }
}

// Room for three chunks: the unread tail of a line moves to the front once every second read
// rather than at each (long lines make such tails large).
LineReader::LineReader(int fd, std::size_t buffer_size, ReadBuffer* reuse, std::uint64_t known_size)
    : fd_(fd), reuse_(reuse), chunk_(buffer_size), known_size_(known_size) {
  const std::size_t want = 3 * buffer_size + kTailPadding;
  ReadBuffer none;
  buf_.take(reuse_ != nullptr ? *reuse_ : none, want);
}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
  if (reuse_ != nullptr) buf_.give(*reuse_);
}

// Reads one chunk after the buffered bytes; when there is no room for it, first moves the unread
// tail to the front, and grows the buffer when the tail fills it.
bool LineReader::fill() {
  if (eof_) return false;
  buf_.make_room(begin_, end_, chunk_ + kTailPadding);
  for (;;) {
    const ssize_t got = ::read(fd_, buf_.data.get() + end_, chunk_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      read_ += static_cast<std::uint64_t>(got);
      // A short read of a regular file stops at its end; past the size it had when opened, that
      // is the end the next read would report.
      if (static_cast<std::size_t>(got) < chunk_ && read_ >= known_size_) eof_ = true;
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed_ = true;
    eof_ = true;
    return false;
  }
}

std::optional<std::string_view> next_line(LineReader& r) {
  auto memchr_feed = [](const char*, const char* from, const char* to) {
    return static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(to - from)));
  };
  return next_line_by(r, memchr_feed);
}

std::string newlines_to_spaces(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

}  // namespace vesk::util
