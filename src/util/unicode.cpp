/*
 * Decodes UTF-8 one code point at a time with ICU's macros, and builds trimming, counting, cutting
 * and repair on that forward walk. Counting and cutting first skip the leading ASCII bytes, where
 * bytes and characters agree, and decode just the rest. Lower-casing goes through UTF-16 instead,
 * because ICU's string mapping works on that.
 */
#include "util/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vesk::util {

// Needs pos < text.size(), since U8_NEXT reads a byte before it looks at the length. An ill-formed
// sequence leaves c negative, which becomes U+FFFD, and pos still moves on, so the loops built on
// this come to an end.
char32_t next_code_point(std::string_view text, std::size_t& pos) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t i = static_cast<int32_t>(pos);
  const int32_t length = static_cast<int32_t>(text.size());
  UChar32 c;
  U8_NEXT(s, i, length, c);
  pos = static_cast<std::size_t>(i);
  return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

// Appends nothing when c has no UTF-8 form, such as a surrogate or a value above 0x10FFFF:
// U8_APPEND sets error then. Four bytes hold the longest form.
void append_utf8(std::string& out, char32_t c) {
  char buf[4];
  int32_t len = 0;
  UBool error = false;
  U8_APPEND(reinterpret_cast<uint8_t*>(buf), len, 4, static_cast<UChar32>(c), error);
  if (!error) out.append(buf, static_cast<std::size_t>(len));
}

bool is_unicode_whitespace(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

std::string trim(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    if (!is_unicode_whitespace(next_code_point(text, next))) break;
    start = next;
  }
  // The decoder only goes forward, so the trailing end is found by noting where the last non-space
  // character stopped. For "  a b  " start is 2 and end stays at 5, which keeps the inner space. A
  // text of spaces alone leaves end == start and gives "".
  std::size_t end = start;
  std::size_t pos = start;
  while (pos < text.size()) {
    const char32_t c = next_code_point(text, pos);
    if (!is_unicode_whitespace(c)) end = pos;
  }
  return std::string(text.substr(start, end - start));
}

// How many of the first `limit` bytes are ASCII before the first that is not: each of them is one
// character by itself, so only the rest needs decoding. Eight bytes are tested at a time.
static std::size_t ascii_prefix(std::string_view text, std::size_t limit) {
  std::size_t i = 0;
  for (; i + 8 <= limit; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    // A set top bit in one of the eight bytes means non-ASCII. The byte loop below then finds
    // which one, and also takes the tail of fewer than eight bytes.
    if ((word & 0x8080808080808080ull) != 0) break;
  }
  while (i < limit && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

std::size_t char_count(std::string_view text) {
  std::size_t pos = ascii_prefix(text, text.size());
  std::size_t count = pos;
  for (; pos < text.size(); ++count) next_code_point(text, pos);
  return count;
}

std::string cut_chars(std::string_view text, std::size_t max_chars) {
  // Every character takes a byte at least, so a text of no more bytes than that is whole.
  if (text.size() <= max_chars) return std::string(text);
  std::size_t pos = ascii_prefix(text, std::min(text.size(), max_chars));
  // n starts at pos because each skipped byte was one character. Cutting "añ€😀z" to 3: the prefix
  // is 1, then ñ and € move pos to 3 and 6.
  for (std::size_t n = pos; n < max_chars && pos < text.size(); ++n) next_code_point(text, pos);
  return std::string(text.substr(0, pos));
}

std::string to_lower_full(std::string_view text) {
  if (text.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  int32_t wide_len = 0;
  // UTF-16 never needs more units than UTF-8 needs bytes, so this holds the text and its
  // terminator.
  std::vector<UChar> wide(text.size() + 1);
  u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &wide_len, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return std::string(text);
  // Lower-casing can lengthen a text: İ is one unit and becomes two, i and U+0307.
  std::vector<UChar> lower(static_cast<std::size_t>(wide_len) * 3 + 4);
  status = U_ZERO_ERROR;
  const int32_t lower_len = u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), wide.data(), wide_len, "", &status);
  if (U_FAILURE(status)) return std::string(text);
  // One UTF-16 unit becomes at most three UTF-8 bytes; a surrogate pair becomes four for its two
  // units.
  std::string out(static_cast<std::size_t>(lower_len) * 3 + 4, '\0');
  int32_t out_len = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &out_len, lower.data(), lower_len, &status);
  if (U_FAILURE(status)) return std::string(text);
  out.resize(static_cast<std::size_t>(out_len));
  return out;
}

bool is_valid_utf8(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) append_utf8(out, next_code_point(bytes, pos));
  return out;
}

std::size_t utf8_floor(std::string_view text, std::size_t max_bytes) {
  // Also keeps text[end] below within the text. In "a€b" a limit of 3 steps back over offsets 3
  // and 2 to 1, while 4 already stands on b and stays.
  if (max_bytes >= text.size()) return text.size();
  std::size_t end = max_bytes;
  // Step back over continuation bytes to the start of the character that would be split.
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

}  // namespace vesk::util
