#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <random>
#include <string>

#include "util/json.hpp"

namespace vesk::util {
namespace {

// The quick quoting must write exactly what the JSON library writes for the same text.
std::string reference(std::string_view text) { return dump_json(Json(std::string(text))); }

TEST(JsonQuote, WritesWhatTheLibraryWrites) {
  std::string every_control;
  for (int c = 0; c < 0x20; ++c) every_control += static_cast<char>(c);
  const std::string cases[] = {
      "",
      "plain",
      "quote \" and backslash \\ and slash /",
      every_control,
      std::string("nul\0inside", 10),
      "\x7f delete stays",
      "Grüße, 東京, 🙂",
      "bad \xff byte",
      "cut \xe2\x82 sequence",
      "\xc0\xaf overlong",
      "\xed\xa0\x80 surrogate",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(reference(text));
    EXPECT_EQ(json_quote(text), reference(text));
    EXPECT_EQ(json_quoted_size(text), reference(text).size());
  }
}

TEST(JsonQuote, RandomBytesMatchTheLibrary) {
  std::mt19937 random(7);
  static constexpr char kPieces[] = "a\"\\\n\x01\xc3\xa9\xe2\x82\xac";  // its closing zero byte is a piece too
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % (round % 4 < 2 ? 24 : 300), '\0');
    for (auto& c : text) c = static_cast<char>(round % 2 ? random() % 256 : kPieces[random() % sizeof kPieces]);
    ASSERT_EQ(json_quote(text), reference(text)) << round;
    ASSERT_EQ(json_quoted_size(text), reference(text).size()) << round;
  }
}

TEST(JsonQuote, FindsEachEscapeAtEveryPlaceInALongRun) {
  // Plain runs are passed over in blocks of 32 and words of 8: an escape, a character beyond ASCII
  // or a broken byte at any offset from those boundaries, or in the tail, still counts.
  const std::string plain(100, 'a');
  const std::string marks[] = {"\"", "\\", "\n", std::string(1, '\x1f'), std::string(1, '\0'), "é", "\xff"};
  for (const auto& mark : marks) {
    for (std::size_t at = 0; at <= plain.size(); ++at) {
      const std::string text = plain.substr(0, at) + mark + plain.substr(at);
      ASSERT_EQ(json_quote(text), reference(text)) << at;
      ASSERT_EQ(json_quoted_size(text), reference(text).size()) << at;
    }
  }
  // A character beyond ASCII ahead of an escape in the same block, and a broken one after it.
  const std::string mixed[] = {plain + "é\"" + plain, plain + "\"\xff" + plain, std::string(64, ' ') + "\xe2\x82\n"};
  for (const auto& text : mixed) {
    EXPECT_EQ(json_quote(text), reference(text));
    EXPECT_EQ(json_quoted_size(text), reference(text).size());
  }
}

TEST(JsonQuote, AppendsAfterWhatIsThere) {
  std::string out = "[";
  append_json_quoted(out, "a\tb");
  EXPECT_EQ(out, "[\"a\\tb\"");
}

TEST(JsonAscii, EscapesEverythingBeyondAsciiAndParsesBackTheSame) {
  const std::string cases[] = {"[]", R"({"a":"plain"})", R"({"t":"Grüße — 東京 🙂","n":[1,2]})", R"(["\u00e9 stays"])"};
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    const std::string ascii = json_ascii(text);
    for (unsigned char c : ascii) EXPECT_LT(c, 0x80);
    EXPECT_EQ(Json::parse(ascii), Json::parse(text));
  }
  EXPECT_EQ(json_ascii(R"(["é🙂"])"), R"(["\u00e9\ud83d\ude42"])");
}

TEST(JsonAscii, GivesItsExactSizeAndAppendsAfterWhatIsThere) {
  // A stray continuation byte and a sequence cut off at the end pass through as they stand.
  const std::string cases[] = {"", "[]", R"(["é — 東京 🙂"])", "[\"a\x80" "b\"]", "[\"cut \xe6\x9d"};
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(json_ascii_size(text), json_ascii(text).size());
  }
  std::string out = "{\"value\":";
  append_json_ascii(out, R"(["ü"])");
  EXPECT_EQ(out, R"({"value":["\u00fc"])");
}

TEST(JsonAscii, FindsACharacterBeyondAsciiAtEveryPlaceInALongRun) {
  // Plain runs are skipped a word and four words at a time: a character at any offset from those
  // boundaries, or in the tail after the last whole word, is still escaped.
  const std::string plain(70, 'a');
  for (std::size_t at = 0; at <= plain.size(); ++at) {
    SCOPED_TRACE(at);
    const std::string text = "[\"" + plain.substr(0, at) + "é" + plain.substr(at) + "\"]";
    const std::string expected = "[\"" + plain.substr(0, at) + "\\u00e9" + plain.substr(at) + "\"]";
    EXPECT_EQ(json_ascii(text), expected);
    EXPECT_EQ(json_ascii_size(text), expected.size());
    std::string written(expected.size(), '\0');
    EXPECT_EQ(write_json_ascii(written.data(), text), written.data() + written.size());
    EXPECT_EQ(written, expected);
  }
}

}  // namespace
}  // namespace vesk::util
