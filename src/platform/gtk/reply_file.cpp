#include "platform/gtk/reply_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "util/json.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::platform::gtk {

namespace {

// Pieces handed to one writev: the system's own limit.
constexpr std::size_t kBatch = IOV_MAX;

// All of `size` bytes at the file's end.
bool put_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The body in ASCII at the file's end, a slice at a time through a small buffer; a body already in
// ASCII goes as it stands. Slices end before a character's first byte: the body is our own UTF-8.
bool put_ascii(int fd, std::string_view body) {
  if (util::json_ascii_size(body) == body.size()) return put_all(fd, body.data(), body.size());
  constexpr std::size_t kSlice = 64 * 1024;
  // A character becomes at most three times its bytes (\uXXXX for two, a pair for four).
  std::string buffer(3 * kSlice, '\0');
  bool ok = true;
  for (std::size_t at = 0; ok && at < body.size();) {
    std::size_t end = std::min(body.size(), at + kSlice);
    for (int back = 0; back < 3 && end < body.size() && (static_cast<unsigned char>(body[end]) & 0xc0) == 0x80; ++back) --end;
    const char* written = util::write_json_ascii(buffer.data(), body.substr(at, end - at));
    ok = put_all(fd, buffer.data(), static_cast<std::size_t>(written - buffer.data()));
    at = end;
  }
  util::wipe(buffer.data(), buffer.size());
  return ok;
}

// The pieces at the file's end, the runs of ASCII ones a batch at a time.
bool put_pieces(int fd, const std::vector<std::string_view>& pieces) {
  std::vector<iovec> batch;
  batch.reserve(kBatch);
  const auto flush = [&] {
    for (std::size_t at = 0; at < batch.size();) {
      const ssize_t n = ::writev(fd, batch.data() + at, static_cast<int>(batch.size() - at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      // Past what was written: whole pieces, then into the one it stopped in.
      for (auto left = static_cast<std::size_t>(n); left > 0;) {
        iovec& v = batch[at];
        const std::size_t taken = std::min(left, v.iov_len);
        v.iov_base = static_cast<char*>(v.iov_base) + taken;
        v.iov_len -= taken;
        left -= taken;
        if (v.iov_len == 0) ++at;
      }
    }
    batch.clear();
    return true;
  };
  for (const std::string_view piece : pieces) {
    if (util::json_ascii_size(piece) != piece.size()) {
      if (!flush() || !put_ascii(fd, piece)) return false;
      continue;
    }
    if (piece.empty()) continue;
    batch.push_back({const_cast<char*>(piece.data()), piece.size()});
    if (batch.size() == kBatch && !flush()) return false;
  }
  return flush();
}

}  // namespace

// Ours mapped to wipe it, then sealed; null if either fails.
std::unique_ptr<ReplyFile> ReplyFile::make(std::string_view head, const std::function<bool(int fd)>& put) {
  const int fd = memfd_create("vesk-reply", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return nullptr;
  // Written rather than copied into a populated mapping: the kernel then fills the pages it
  // allocates instead of zeroing each one first.
  static constexpr char kTail[] = {'}', '\0'};
  const bool written = put_all(fd, head.data(), head.size()) && put(fd) && put_all(fd, kTail, sizeof kTail);
  const off_t end = written ? lseek(fd, 0, SEEK_CUR) : -1;
  // The reader's copy of the descriptor shares its offset: it starts at the beginning.
  const std::size_t size = end > 0 && lseek(fd, 0, SEEK_SET) == 0 ? static_cast<std::size_t>(end) : 0;
  // Our writable mapping stays (to wipe the file); the reader can neither write nor resize it.
  void* map = size > 0 ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  if (map == MAP_FAILED) {
    close(fd);  // what was written goes with the file's last reference
    return nullptr;
  }
  if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_FUTURE_WRITE | F_SEAL_SEAL) != 0) {
    util::wipe(map, size);
    munmap(map, size);
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<ReplyFile>(new ReplyFile(fd, map, size));
}

std::unique_ptr<ReplyFile> ReplyFile::write(std::string_view head, std::string& body) {
  auto file = make(head, [&](int fd) { return put_ascii(fd, body); });
  if (file) {
    util::wipe(body.data(), body.size());
    body.clear();
  }
  return file;
}

std::unique_ptr<ReplyFile> ReplyFile::write(std::string_view head, const util::TextPieces& body) {
  return make(head, [&](int fd) { return put_pieces(fd, body.pieces()); });
}

ReplyFile::~ReplyFile() {
  util::wipe(map_, size_);
  munmap(map_, size_);
  close(fd_);
}

}  // namespace vesk::platform::gtk
