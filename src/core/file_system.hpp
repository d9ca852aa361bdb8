#pragma once
// Opening and resolving paths, shared by the agents, desktop and backup code. Every call refuses a
// path holding U+0000 before any system call sees it ("A path can't hold the character U+0000.").

#include <string>

#include "core/error.hpp"

struct stat;

namespace vesk::core {

// Opens a regular file for reading without blocking on pipes or devices; the descriptor (the
// caller closes it). Fails with the Io kind holding the system's text, or with "{path} isn't a
// file." for anything but a regular file.
[[nodiscard]] Result<int> open_regular(const std::string& path);
// As above, also giving the file's status as read on the open descriptor.
[[nodiscard]] Result<int> open_regular(const std::string& path, struct stat& status);

// The canonical form of a path (links and relative parts resolved); the Io kind on failure.
[[nodiscard]] Result<std::string> canonical_path(const std::string& path);

// An absolute path without "." or ".." parts, its existing part canonical and the missing names after
// it. Fails with "Use an absolute path without traversal components.", "The path is a broken
// symbolic link.", "Invalid file path.", "Invalid file name." or the Io kind of the canonicalisation.
[[nodiscard]] Result<std::string> resolve_write_path(const std::string& path);

// Flushes a folder's entries to disk; the Io kind on failure.
[[nodiscard]] Status sync_folder(const std::string& folder);

// The Io error of an errno value: the system's own text.
AppError io_error(int error_number);

}  // namespace vesk::core
