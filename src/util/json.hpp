#pragma once
// Strict JSON reading and compact writing over nlohmann-json.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace vesk::util {

using Json = nlohmann::json;                // objects keep keys in ascending byte order
using OrderedJson = nlohmann::ordered_json;  // objects keep the order members were added

// Deepest nesting of arrays and objects any reader accepts: the writer, comparisons and wiping
// walk values recursively, so nothing deeper may enter the program.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Parses one JSON text; only whitespace may follow the value. With `refuse_duplicate_keys`, an object
// that names a key twice is an error. Nesting beyond kMaxJsonDepth is refused before any value is
// built, with "nesting deeper than 512 levels". The error is the reader's description.
std::expected<Json, std::string> parse_json(std::string_view text, bool refuse_duplicate_keys = false);

// The same reading of a text that may hold passwords or plaintexts: every string is decoded into
// one buffer of its token's size (the library's reader grows a buffer by doubling and frees the
// old ones as they were), and what the reading leaves behind is wiped, the partial value of a
// refused text included. Only the errors' words may differ from parse_json's.
std::expected<Json, std::string> parse_secret_json(std::string_view text, bool refuse_duplicate_keys = false);

// The same reading with objects kept in the document's order (duplicate keys are not refused: the
// last value stays, at the first key's place).
std::expected<OrderedJson, std::string> parse_ordered_json(std::string_view text);

// Whether the arrays and objects of a JSON text nest deeper than `limit` (brackets inside strings
// do not count). A linear byte scan; the text need not be valid.
bool json_nests_deeper_than(std::string_view text, std::size_t limit);
// The same test on a value already built (walked without recursion).
bool json_nests_deeper_than(const Json& value, std::size_t limit);

// Compact text, no spaces; invalid UTF-8 inside strings becomes U+FFFD.
std::string dump_json(const Json& value);
std::string dump_json(const OrderedJson& value);

// The JSON string literal of a text, as `dump_json` writes it (invalid UTF-8 becomes U+FFFD);
// the append form adds it to `out`.
std::string json_quote(std::string_view text);
void append_json_quoted(std::string& out, std::string_view text);
// The exact length of the literal, for sizing a buffer once.
std::size_t json_quoted_size(std::string_view text);

// The same JSON text with every character beyond ASCII written as a \u escape (a pair for those
// beyond the first plane). A web engine keeps an ASCII string in half the memory. The size form
// gives its exact length, for one allocation; the append form adds it to `out`; the write form
// writes it at `out`, which holds the exact length, and returns its end.
std::string json_ascii(std::string_view json_text);
std::size_t json_ascii_size(std::string_view json_text);
void append_json_ascii(std::string& out, std::string_view json_text);
char* write_json_ascii(char* out, std::string_view json_text);

// How a value reads in a type error: "string \"a\"", "integer `5`", "boolean `true`", "null", "map".
std::string describe_json_value(const Json& value);

// A whole number that fits, or "invalid value: integer `N`, expected u32" / the invalid-type text.
// Signed values that are not negative count: values built in code are signed.
std::expected<std::uint32_t, std::string> read_u32(const Json& value);
std::expected<std::uint64_t, std::string> read_u64(const Json& value);

// "invalid type: {what}, expected {expected}".
std::string invalid_type(const Json& value, std::string_view expected);

}  // namespace vesk::util
