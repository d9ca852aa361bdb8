#pragma once
// Small pure helpers shared by the session readers: folder keys, text cuts, times.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::agents {

// Removes Unicode white space from both ends, looking only at the ends (the shared trim decodes
// the whole text, which long prompts make costly).
std::string trim_white(std::string_view text);
// The same as a view into `text`.
std::string_view trim_white_view(std::string_view text);

// A Windows folder text: one that does not start with "/" and has a drive letter or a "\".
bool is_windows_path(std::string_view text);
// The Windows folder key (its file systems ignore case): trimmed (Unicode white space), "\"
// turned into "/", trailing "/" removed, full Unicode lower-case mapping.
std::string windows_folder_key(std::string_view text);
// The folder key: the Windows key for a Windows folder text, else the text trimmed with its
// trailing "/" removed, compared exactly (Linux folders differ by case).
std::string normalize_project_path(std::string_view text);
// True when both texts give the same folder key.
bool same_project_path(std::string_view a, std::string_view b);

// Trimmed; longer than n characters gives the first n and "…".
std::string truncate_chars_ellipsis(std::string_view text, std::size_t n);
// Trimmed; at most the first n characters, no mark.
std::string take_chars(std::string_view text, std::size_t n);

// Milliseconds of an RFC 3339 time as the agents write it (zone ignored, taken as UTC); nothing
// for a text that does not have the shape.
std::optional<std::int64_t> parse_timestamp_ms(std::optional<std::string_view> text);

// A last-write time in 100 ns units since 1601 as whole ms since 1970; 0 before 1970.
std::int64_t filetime_to_ms(std::uint64_t ticks);
// The same rule for a POSIX time: 0 before 1970, else whole ms, truncated.
std::int64_t unix_time_to_ms(std::int64_t sec, std::int64_t nsec);

// Strips the ASCII bytes tab, line feed, form feed, carriage return and space from both ends.
std::string_view trim_ascii_ws(std::string_view line);

}  // namespace vesk::agents
