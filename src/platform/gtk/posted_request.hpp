#pragma once
// A page's request that its web-process extension hands over in a sealed memory file, so that the
// request's text (which may hold a password) never becomes one of WebKit's strings in this
// process: read into a buffer that is wiped when dropped.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "util/secure_bytes.hpp"

namespace vesk::platform::gtk {

// Requests above this are refused unread.
inline constexpr std::size_t kMaxPostedRequest = std::size_t{1} << 31;

// The text of the memory file `fd`, when the message came from our own page (`our_page`), carries
// the bridge's key (`given` against `key`, compared in constant time), and the file is sealed
// against writes, growing and shrinking and holds at most `kMaxPostedRequest` bytes. The file is
// not closed. The error says which of these failed.
std::expected<util::SecureString, std::string> read_posted_request(bool our_page, std::string_view given,
                                                                   std::string_view key, int fd);

}  // namespace vesk::platform::gtk
