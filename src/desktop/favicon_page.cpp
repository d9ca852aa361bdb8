/*
 * Finds icon links in a page's head by plain text scanning, without building a document tree, and
 * tells an image's type from its first bytes. icon_link_hrefs cuts out each link tag and reads its
 * rel and href through html_attribute. Malformed markup ends a scan or gives none; it is never an
 * error.
 */
#include "desktop/favicon_page.hpp"

namespace vesk::desktop {
namespace {

bool is_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Changes ASCII letters only, whatever the locale, and keeps one byte per byte, so offsets in a
// lowered copy also fit the original.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool equals_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Works in a single pass, so "&amp;amp;" becomes "&amp;" and not "&". Other entities stay as
// written.
std::string unescape_amp(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value.substr(i, 5) == "&amp;") {
      out.push_back('&');
      i += 4;
    } else {
      out.push_back(value[i]);
    }
  }
  return out;
}

// Compares whole words: "shortcut icon" matches through its second word, while "mask-icon" does
// not.
bool is_icon_rel(std::string_view rel) {
  std::size_t i = 0;
  while (i < rel.size()) {
    while (i < rel.size() && is_space(rel[i])) ++i;
    const std::size_t start = i;
    while (i < rel.size() && !is_space(rel[i])) ++i;
    const std::string_view word = rel.substr(start, i - start);
    if (equals_ci(word, "icon") || equals_ci(word, "apple-touch-icon")) return true;
  }
  return false;
}

}  // namespace

// The tag's own name is read as an attribute without a value and passed over. The first match that
// has a value wins.
std::optional<std::string> html_attribute(std::string_view tag, std::string_view name) {
  std::size_t i = 0;
  const std::size_t n = tag.size();
  for (;;) {
    while (i < n && (is_space(tag[i]) || tag[i] == '<' || tag[i] == '>' || tag[i] == '/')) ++i;
    if (i >= n) return std::nullopt;
    const std::size_t name_start = i;
    while (i < n && !is_space(tag[i]) && tag[i] != '=' && tag[i] != '<' && tag[i] != '>' && tag[i] != '/')
      ++i;
    const std::string_view attr = tag.substr(name_start, i - name_start);
    if (attr.empty()) {
      // Without this step the scan would stay on the same character forever.
      ++i;  // a stray "="
      continue;
    }
    while (i < n && is_space(tag[i])) ++i;
    if (i >= n || tag[i] != '=') continue;
    ++i;
    while (i < n && is_space(tag[i])) ++i;
    std::string_view value;
    if (i < n && (tag[i] == '"' || tag[i] == '\'')) {
      const char quote = tag[i++];
      const std::size_t close = tag.find(quote, i);
      // A quote that is never closed takes the rest of the tag as its value.
      const std::size_t end = close == std::string_view::npos ? n : close;
      value = tag.substr(i, end - i);
      i = close == std::string_view::npos ? n : close + 1;
    } else {
      const std::size_t start = i;
      while (i < n && !is_space(tag[i]) && tag[i] != '>') ++i;
      value = tag.substr(start, i - start);
    }
    if (equals_ci(attr, name)) return unescape_amp(value);
  }
}

std::vector<std::optional<std::string>> icon_link_hrefs(std::string_view page) {
  std::string lowered(page);
  for (char& c : lowered) c = lower(c);
  // A page without a closing head tag is searched to its end, because npos is larger than any
  // size.
  const std::size_t head_end = std::min(lowered.find("</head>"), lowered.size());
  std::vector<std::optional<std::string>> out;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t open = lowered.find("<link", pos);
    if (open == std::string::npos || open >= head_end) return out;
    const std::size_t close = lowered.find('>', open);
    if (close == std::string::npos || close >= head_end) return out;
    const std::string_view tag = page.substr(open, close - open + 1);
    pos = close + 1;
    auto rel = html_attribute(tag, "rel");
    if (!rel || !is_icon_rel(*rel)) continue;
    // An icon link without an href still takes a place in the list, as an empty entry.
    out.push_back(html_attribute(tag, "href"));
  }
}

std::optional<std::string> sniff_image_mime(std::string_view b) {
  if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return "image/png";
  // The explicit length is needed because the signature begins with NUL bytes, which would end a C
  // string at once.
  if (b.size() >= 4 && b.substr(0, 4) == std::string_view("\0\0\1\0", 4)) return "image/x-icon";
  if (b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF") return "image/jpeg";
  if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) return "image/gif";
  // Skips bytes 4 to 7, which hold the RIFF length and differ from file to file.
  if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP") return "image/webp";
  return std::nullopt;
}

}  // namespace vesk::desktop
