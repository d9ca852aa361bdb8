#include "util/unicode.hpp"

#include <gtest/gtest.h>

namespace vesk::util {
namespace {

TEST(Unicode, TrimRemovesUnicodeWhiteSpaceOnly) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  a b  ", "a b"},
      {"\u00A0\u2003x\u3000", "x"},  // no-break space, em space, ideographic space
      {"\t\n", ""},
      {"\u200Bx", "\u200Bx"},  // zero-width space is not White_Space
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(trim(c.in), c.out);
  }
}

TEST(Unicode, LowerCaseUsesTheFullMapping) {
  EXPECT_EQ(to_lower_full("ÄBC"), "äbc");
  EXPECT_EQ(to_lower_full("İ"), "i\u0307");  // one letter becomes two code points
  EXPECT_EQ(to_lower_full("ΣΑΣ"), "σας");   // final sigma
}

TEST(Unicode, CountsAndCutsCharactersNotBytes) {
  EXPECT_EQ(char_count("añ€😀"), 4u);
  EXPECT_EQ(cut_chars("añ€😀z", 3), "añ€");
  EXPECT_EQ(cut_chars("ab", 5), "ab");
}

TEST(Unicode, Utf8FloorNeverSplitsACharacter) {
  const std::string s = "a€b";  // € is 3 bytes at offsets 1..3
  EXPECT_EQ(utf8_floor(s, 1), 1u);
  EXPECT_EQ(utf8_floor(s, 2), 1u);
  EXPECT_EQ(utf8_floor(s, 3), 1u);
  EXPECT_EQ(utf8_floor(s, 4), 4u);
  EXPECT_EQ(utf8_floor(s, 99), s.size());
}

TEST(Unicode, InvalidBytesBecomeReplacementCharacters) {
  EXPECT_FALSE(is_valid_utf8("a\xff"));
  EXPECT_EQ(to_valid_utf8("a\xff"), "a\uFFFD");
}

}  // namespace
}  // namespace vesk::util
