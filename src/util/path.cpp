/*
 * Splits and compares paths purely as text by searching for "/" and ".". The extension functions
 * form a chain: has_markdown_extension asks extension_of, which relies on file_stem_of and
 * file_name_of, so a change to the dot rule reaches all of them. Returned views point into the
 * caller's text and must not outlive it.
 */
#include "util/path.hpp"

namespace vesk::util {

std::string join_path(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out += name;
  return out;
}

std::string_view file_name_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<std::string_view> file_stem_of(std::string_view path) {
  const std::string_view name = file_name_of(path);
  const auto dot = name.rfind('.');
  // A dot at index 0 is refused, so ".md" has no stem, while "a." has the stem "a" and an empty
  // extension.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(0, dot);
}

std::optional<std::string_view> last_named_component(std::string_view path) {
  while (!path.empty()) {
    const auto slash = path.rfind('/');
    const std::string_view part = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Cut before the part is judged, so every pass shortens the path: "/a/b/." yields ".", then
    // "b".
    path = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    return part;
  }
  return std::nullopt;
}

std::string_view extension_of(std::string_view path) {
  const auto stem = file_stem_of(path);
  if (!stem) return {};
  return file_name_of(path).substr(stem->size() + 1);
}

bool has_markdown_extension(std::string_view path) {
  const std::string_view ext = extension_of(path);
  return ext.size() == 2 && (ext[0] == 'm' || ext[0] == 'M') && (ext[1] == 'd' || ext[1] == 'D');
}

std::string_view strip_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::optional<std::string> parent_of(std::string_view path) {
  path = strip_trailing_slashes(path);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos || path == "/") return std::nullopt;
  if (slash == 0) return std::string("/");
  // Stripped again for doubled slashes: "a//b" is cut to "a/", then to "a".
  return std::string(strip_trailing_slashes(path.substr(0, slash)));
}

bool path_starts_with(std::string_view path, std::string_view base) {
  base = strip_trailing_slashes(base);
  if (!path.starts_with(base)) return false;
  if (path.size() == base.size() || base == "/") return true;
  // Keeps "/ab" from counting as below "/a"; the index is in range because the path is longer
  // here.
  return path[base.size()] == '/';
}

bool has_traversal(std::string_view path) {
  std::size_t pos = 0;
  // Position equal to the size is allowed: after "a/" the last part is empty and ends the loop.
  while (pos <= path.size()) {
    const auto next = path.find('/', pos);
    const auto part = path.substr(pos, next == std::string_view::npos ? std::string_view::npos : next - pos);
    if (part == "." || part == "..") return true;
    if (next == std::string_view::npos) break;
    pos = next + 1;
  }
  return false;
}

bool holds_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

}  // namespace vesk::util
