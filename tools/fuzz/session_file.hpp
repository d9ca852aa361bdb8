#pragma once
// The fuzz input as a file the session readers can open by path: one memory file per process,
// rewritten for each input, reached through /proc/self/fd.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vesk::fuzz {

inline const std::string& session_file(const std::uint8_t* data, std::size_t size) {
  static const int fd = ::memfd_create("vesk-fuzz-session", MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ::ftruncate(fd, 0) != 0) __builtin_trap();
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) __builtin_trap();
    done += static_cast<std::size_t>(n);
  }
  return path;
}

}  // namespace vesk::fuzz
