#pragma once
// Reading any text file for the page's editors and drawers, and saving Markdown back.

#include <string>

#include "core/error.hpp"

namespace vesk::desktop {

inline constexpr std::size_t kTextFileCap = 2u << 20;  // 2 MiB

// The text of a regular file of at most 2 MiB. Fails with "That file is too large to open here.",
// "{path} isn't a file.", the Io error "stream did not contain valid UTF-8" or another Io error.
[[nodiscard]] Result<std::string> read_text_file(const std::string& path);

// Saves Markdown at an absolute ".md" path (any case) outside the agents' read-only skill roots,
// through a temporary file and one replace; a link keeps pointing at the file it names. Fails with
// "Only Markdown files can be saved from Vesk.", "Plugin and system files are read-only. Copy the
// skill to personal skills first.", the sentences of the write-path check or an Io error.
[[nodiscard]] Status write_text_file(const std::string& path, const std::string& content);

}  // namespace vesk::desktop
