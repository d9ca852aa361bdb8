#pragma once
// The long string tokens of a JSON text, decoded ahead of the library's reader, which builds a
// string by doubling its buffer and keeps a second copy of the raw token for its error messages.
// Decoded here into a buffer of the token's size, the reader is shown the token as "" and the value
// put in.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::util {

// Tokens whose raw text is at least this long are decoded here.
inline constexpr std::size_t kLongJsonString = 64 * 1024;

struct LongJsonString {
  std::size_t ordinal = 0;  // among all the text's string tokens, keys included, from 0
  std::size_t begin = 0;    // the raw text between the quotes: [begin, end) of the whole text
  std::size_t end = 0;
  std::string value;
};

// The string tokens of at least `min_size` raw bytes, in the text's order. Reads strings as the
// text's tokens only where it is valid JSON; the caller must still have the whole text read. None
// when one of them is no valid JSON string, or the text ends inside one.
std::optional<std::vector<LongJsonString>> decode_long_json_strings(std::string_view text,
                                                                    std::size_t min_size = kLongJsonString);

// The value of a JSON string token given the raw text between its quotes, held in one buffer of
// the raw size. None where the library's reader refuses the token: a control character, a quote
// or backslash left bare, an unknown escape, a \u escape that is no hex or a surrogate without
// its pair, or bytes that are no valid UTF-8.
std::optional<std::string> decode_json_string(std::string_view raw);

}  // namespace vesk::util
