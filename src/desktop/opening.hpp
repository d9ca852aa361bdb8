#pragma once
// Web and mail addresses to the default handler, paths to their program or the file manager, and
// text to the clipboard.

#include <string>
#include <string_view>

#include "core/error.hpp"
#include "platform/clipboard.hpp"
#include "platform/opener.hpp"

namespace vesk::desktop {

// The address to open: http(s) and mailto as written (trimmed); a bare host with a dot and no
// space gets "https://"; anything else "Only web and mail links can be opened."
[[nodiscard]] Result<std::string> address_to_open(std::string_view url);

[[nodiscard]] Status open_url(platform::Opener& opener, std::string_view url);
// The path as given, not trimmed.
[[nodiscard]] Status open_path(platform::Opener& opener, const std::string& path);
// The trimmed path: a file is shown in its folder, a folder opens itself.
[[nodiscard]] Status reveal_path(platform::Opener& opener, std::string_view path);
// Plain text, not kept out of clipboard history, never cleared by us.
[[nodiscard]] Status clipboard_write(platform::Clipboard& clipboard, const std::string& text);

}  // namespace vesk::desktop
