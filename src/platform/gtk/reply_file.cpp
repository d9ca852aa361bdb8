#include "platform/gtk/reply_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "util/json.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::platform::gtk {

std::unique_ptr<ReplyFile> ReplyFile::write(std::string_view head, std::string& body) {
  const std::size_t size = head.size() + util::json_ascii_size(body) + 2;
  const int fd = memfd_create("vesk-reply", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return nullptr;
  // Populated in one call: page by page, the faults cost more than the copy.
  void* map = ftruncate(fd, static_cast<off_t>(size)) == 0
                  ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0)
                  : MAP_FAILED;
  if (map == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  char* out = static_cast<char*>(map);
  std::memcpy(out, head.data(), head.size());
  out = util::write_json_ascii(out + head.size(), body);
  *out++ = '}';
  *out = '\0';
  // Our writable mapping stays (to wipe the file); the reader can neither write nor resize it.
  if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_FUTURE_WRITE | F_SEAL_SEAL) != 0) {
    util::wipe(map, size);
    munmap(map, size);
    close(fd);
    return nullptr;
  }
  util::wipe(body.data(), body.size());
  body.clear();
  return std::unique_ptr<ReplyFile>(new ReplyFile(fd, map, size));
}

ReplyFile::~ReplyFile() {
  util::wipe(map_, size_);
  munmap(map_, size_);
  close(fd_);
}

}  // namespace vesk::platform::gtk
