#pragma once
// Text rules for POSIX paths: joining, naming, trimming and comparing. Nothing here touches the file
// system; opening and resolving live in `util/file_system.hpp`.

#include <optional>
#include <string>
#include <string_view>

namespace vesk::util {

// `folder` joined with a relative `name`, with one "/" between them.
std::string join_path(std::string_view folder, std::string_view name);

// The last path component.
std::string_view file_name_of(std::string_view path);
// The last component without its extension; nothing without one (a leading dot names a hidden
// file, not an extension).
std::optional<std::string_view> file_stem_of(std::string_view path);
// The last component that names something: trailing "/" and "." parts are passed over ("/a/b/" and
// "/a/b/." give "b"); nothing for a root, an empty text or a path ending in "..".
std::optional<std::string_view> last_named_component(std::string_view path);
// The text after the last dot of the last component; empty when `file_stem_of` finds none.
std::string_view extension_of(std::string_view path);
// Whether the extension is "md" in any case.
bool has_markdown_extension(std::string_view path);

// The path without trailing "/"; the root stays "/".
std::string_view strip_trailing_slashes(std::string_view path);

// The folder part of a path ("/" for a file in the root); nothing for "/" or a bare name.
std::optional<std::string> parent_of(std::string_view path);

// True when `path` is `base` or lies below it, compared by whole components.
bool path_starts_with(std::string_view path, std::string_view base);

// Whether any component is "." or "..".
bool has_traversal(std::string_view path);

// Whether the text holds U+0000: the system calls would stop there and name another file than the
// one every check looked at.
bool holds_nul(std::string_view path);

// The reason an argument reader gives for such a path.
inline constexpr char kNulInPath[] = "a path can't hold the character U+0000";

}  // namespace vesk::util
