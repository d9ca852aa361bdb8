#pragma once
// Unicode text helpers on UTF-8 strings. Counts and cuts are in characters (code points).

#include <cstddef>
#include <string>
#include <string_view>

namespace vesk::util {

// Removes Unicode White_Space from both ends.
std::string trim(std::string_view text);
bool is_unicode_whitespace(char32_t c);

// Number of code points; invalid bytes count one each.
std::size_t char_count(std::string_view text);

// The first `max_chars` code points.
std::string cut_chars(std::string_view text, std::size_t max_chars);

// Full Unicode lower-case mapping (e.g. "İ" becomes "i̇", "ẞ" becomes "ß").
std::string to_lower_full(std::string_view text);

bool is_valid_utf8(std::string_view text);

// Invalid sequences become U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// Largest length <= max_bytes that does not split a UTF-8 character.
std::size_t utf8_floor(std::string_view text, std::size_t max_bytes);

// Decodes one code point at `pos` and advances it; invalid bytes give U+FFFD and advance one.
char32_t next_code_point(std::string_view text, std::size_t& pos);
void append_utf8(std::string& out, char32_t c);

}  // namespace vesk::util
