#pragma once
// Reading a home page's head for icon links, and recognising icon bytes. Plain substring
// searches over the head; the page is not parsed as HTML.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::desktop {

// The value of attribute `name` (ASCII case-insensitive) in one tag from "<" to ">", with
// "&amp;" turned into "&"; none when absent or value-less.
std::optional<std::string> html_attribute(std::string_view tag, std::string_view name);

// The "href" of every icon link ("icon" or "apple-touch-icon" among its rel words) before the
// first "</head>", in document order; none for a link without href.
std::vector<std::optional<std::string>> icon_link_hrefs(std::string_view page);

// "image/png", "image/x-icon", "image/jpeg", "image/gif" or "image/webp" by the first bytes.
std::optional<std::string> sniff_image_mime(std::string_view bytes);

}  // namespace vesk::desktop
