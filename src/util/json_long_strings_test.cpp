#include "util/json_long_strings.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "util/json.hpp"

namespace vesk::util {
namespace {

// The library's own reading of a text: its value, or its error message.
std::expected<Json, std::string> library_reading(const std::string& text) {
  try {
    return Json::parse(text);
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

// A string token's inside, as raw JSON text, read once short and once long enough to be decoded
// ahead: our reading must be the library's, value for value and error for error.
struct TokenCase {
  const char* name;
  std::string raw;
};

const TokenCase kTokens[] = {
    {"plain", "hello"},
    {"every short escape", R"(\" \\ \/ \b \f \n \r \t)"},
    {"\\u escapes, either case", R"(\u0041\u00e9\u00E9\u20ac)"},
    {"a surrogate pair", R"(\ud83d\ude00)"},
    {"an escaped zero", R"(a\u0000b)"},
    {"UTF-8 of two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"},
    {"DEL is no control character", "\x7F"},
    {"backslashes before the closing quote", R"(ab\\\\)"},
    {"an escaped backslash, then an escaped quote", R"(\\\" ")"},
    {"a high surrogate alone", R"(\ud800)"},
    {"a high surrogate before a letter", R"(\ud800\u0041)"},
    {"a high surrogate before a plain character", R"(\ud800x)"},
    {"a low surrogate alone", R"(\udc00)"},
    {"an unknown escape", R"(\x41)"},
    {"a short \\u escape", R"(\u12)"},
    {"a \\u escape that is no hex", R"(\u12g4)"},
    {"a backslash at the end", "abc\\"},
    {"a control character", "a\x01z"},
    {"a raw tab", "a\tz"},
    {"a raw newline", "a\nz"},
    {"an overlong form", "\xC0\x80"},
    {"an overlong three-byte form", "\xE0\x80\x80"},
    {"a surrogate in UTF-8", "\xED\xA0\x80"},
    {"past U+10FFFF", "\xF4\x90\x80\x80"},
    {"a byte that never starts UTF-8", "\xF5\x80\x80\x80"},
    {"a lone continuation byte", "\x80"},
    {"a cut sequence", "\xE2\x82"},
    {"a cut sequence before a quote", "\xE2\x82\" "},
};

TEST(LongJsonStrings, ReadAsTheLibraryReadsEveryToken) {
  for (const auto& c : kTokens) {
    for (std::size_t pad : {std::size_t{0}, kLongJsonString}) {
      SCOPED_TRACE(std::string(c.name) + (pad ? ", long" : ", short"));
      const std::string raw = std::string(pad, 'p') + c.raw;
      const std::string text = "{\"k\":[1,\"" + raw + "\",\"after\"]}";
      const auto ours = parse_json(text, true);
      const auto theirs = library_reading(text);
      ASSERT_EQ(ours.has_value(), theirs.has_value()) << (ours ? theirs.error() : ours.error());
      if (ours) EXPECT_EQ(*ours, *theirs);
      else EXPECT_EQ(ours.error(), theirs.error());
      // The decoder alone refuses what the library refuses, and reads the same value.
      const auto decoded = decode_json_string(raw);
      const auto token = library_reading("\"" + raw + "\"");
      ASSERT_EQ(decoded.has_value(), token.has_value());
      if (decoded) EXPECT_EQ(*decoded, token->get<std::string>());
    }
  }
}

TEST(LongJsonStrings, TakeTheirPlaceAmongShortStringsKeysAndValues) {
  const std::string a(kLongJsonString, 'a'), b(kLongJsonString + 7, 'b');
  const std::string key = std::string(kLongJsonString, 'k') + "\\n";
  const std::string text = "[\"s\",\"" + a + "\",{\"" + key + "\":\"" + b + "\",\"x\":\"\"},\"" + a + "é\",\"t\"]";
  const auto ours = parse_json(text, true);
  ASSERT_TRUE(ours.has_value()) << ours.error();
  EXPECT_EQ(*ours, Json::parse(text));
  const auto found = decode_long_json_strings(text);
  ASSERT_TRUE(found.has_value());
  ASSERT_EQ(found->size(), 4u);
  EXPECT_EQ((*found)[0].ordinal, 1u);
  EXPECT_EQ((*found)[1].value, std::string(kLongJsonString, 'k') + "\n");
  EXPECT_EQ((*found)[3].ordinal, 6u);
}

// Errors after a long string name the place in the text as sent; the guarantees of strict reading
// hold for long keys and long texts alike.
TEST(LongJsonStrings, ErrorsAndLimitsAreThoseOfTheWholeText) {
  const std::string body(kLongJsonString * 2, 'x');
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // empty: the library's own message
  } cases[] = {
      {"a syntax error after it", "{\"body\":\"" + body + "\",x}", ""},
      {"text after the value", "{\"body\":\"" + body + "\"} x", ""},
      {"a long string never closed", "{\"body\":\"" + body, ""},
      {"a long key given twice", "{\"" + body + "\":1,\"" + body + "\":2}", "duplicate field `" + body + "`"},
      {"deep nesting beside it", std::string(600, '[') + "\"" + body + "\"" + std::string(600, ']'),
       "nesting deeper than 512 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ours = parse_json(c.text, true);
    ASSERT_FALSE(ours.has_value());
    EXPECT_EQ(ours.error(), c.error.empty() ? library_reading(c.text).error() : c.error);
  }
  // Not asked to refuse duplicates, the last long value stays.
  const auto loose = parse_json("{\"k\":\"" + body + "\",\"k\":\"" + body + "y\"}");
  ASSERT_TRUE(loose.has_value());
  EXPECT_EQ((*loose)["k"], body + "y");
}

TEST(LongJsonStrings, AreHeldInOneBufferOfTheirSize) {
  const std::string raw = std::string(kLongJsonString, 'z') + R"(\n\u00e9)";
  const auto decoded = decode_json_string(raw);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->size(), kLongJsonString + 3);
  EXPECT_LE(decoded->capacity(), raw.size());
  // Read whole, the body is that buffer, not the reader's doubled one.
  auto parsed = parse_json("{\"body\":\"" + raw + raw + "\"}", true);
  ASSERT_TRUE(parsed.has_value());
  const auto& body = (*parsed)["body"].get_ref<const std::string&>();
  EXPECT_EQ(body.size(), 2 * decoded->size());
  EXPECT_LE(body.capacity(), 2 * raw.size());
}

}  // namespace
}  // namespace vesk::util
