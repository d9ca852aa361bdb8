/*
 * Checks a message's origin, its key, and the file's seals and size, in that order, and reads the
 * text only when all pass. Each refusal returns its own reason.
 */
#include "platform/gtk/posted_request.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vesk::platform::gtk {

namespace {

// Differences are gathered without an early exit, so the time taken doesn't show where the first
// one is. An empty key is refused first, or an empty `given` would match it.
bool same_key(std::string_view given, std::string_view key) {
  if (key.empty()) return false;
  unsigned char diff = given.size() == key.size() ? 0 : 1;
  for (std::size_t i = 0; i < given.size() && i < key.size(); ++i)
    diff |= static_cast<unsigned char>(given[i] ^ key[i]);
  return diff == 0;
}

}  // namespace

std::expected<util::SecureString, std::string> read_posted_request(bool our_page, std::string_view given,
                                                                   std::string_view key, int fd) {
  if (!our_page) return std::unexpected("a request from another page");
  if (!same_key(given, key)) return std::unexpected("a request without the page's key");
  constexpr int kSealed = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
  const int seals = fcntl(fd, F_GET_SEALS);
  // All three seals are required and others may be present; a descriptor that has no seals gives
  // -1.
  if (seals < 0 || (seals & kSealed) != kSealed) return std::unexpected("a request in an unsealed file");
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size < 0) return std::unexpected("a request file that can't be read");
  if (static_cast<std::size_t>(st.st_size) > kMaxPostedRequest) return std::unexpected("a request over 2 GiB");
  // Sized once, so no growth leaves a copy behind; sealed, so the size holds.
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t at = 0;
  while (at < text.size()) {
    // Reads at an explicit offset, leaving the shared one alone. Linux moves at most 2,147,479,552
    // bytes per call, so a full 2 GiB takes at least two rounds.
    const ssize_t n = pread(fd, text.data() + at, text.size() - at, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      util::wipe_string(text);
      return std::unexpected("a request file that can't be read");
    }
    at += static_cast<std::size_t>(n);
  }
  return util::SecureString(std::move(text));
}

}  // namespace vesk::platform::gtk
