#pragma once
// Safe file primitives for files that other programs also edit: a capped read of regular files, the
// check of a write target chosen by the page, an atomic replace, and writes that go through a
// temporary file beside the target. Used by the agent-file commands and the text-file writer. Write
// targets are resolved first with `core::resolve_write_path`.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace vesk::core {

inline constexpr std::size_t kEditCap = 4u << 20;  // 4 MiB: the most an editor save reads back

// The text of a regular file of at most `cap` bytes. Fails with the Io kind of the open, with
// "{path} isn't a file." for pipes, devices and folders (without blocking), with "This file is too
// large to edit in Vesk." when the size says so or more than `cap` bytes arrive, and with the Io error
// "stream did not contain valid UTF-8".
[[nodiscard]] Result<std::string> read_file_capped(const std::string& path, std::size_t cap);

// The bytes of a regular file of at most `cap` bytes; `too_large` is the sentence when it is bigger.
[[nodiscard]] Result<std::string> read_bytes_capped(const std::string& path, std::size_t cap,
                                                    const std::string& too_large);

// Moves `source` over `target` in one step: the source is flushed first and the folder after.
// Fails with the Io kind; `target` is then unchanged.
[[nodiscard]] Status replace_file(const std::string& source, const std::string& target);

// Writes `content` to the resolved `target` through ".vesk-{uuid}.tmp" in its folder. With `expected`,
// the target is replaced only while it holds exactly `expected` ("This file changed in another editor.
// Reload it before saving."); its mode bits carry over. Without, the file is only created ("A file
// already exists here. Reload it before saving."). On failure the target keeps its bytes and the
// temporary file is gone.
[[nodiscard]] Status write_file_checked(const std::string& target, std::string_view content,
                                        const std::optional<std::string>& expected);

// Writes `content` over the resolved `target` (or creates it) through a temporary file and one
// replace, keeping the mode bits of an existing file. Same clean-up as above.
[[nodiscard]] Status write_file_replacing(const std::string& target, std::string_view content);

}  // namespace vesk::core
