/*
 * Exercises the JSON reader, the writer, the depth measure and the wording of type errors on small
 * literal texts and on values built in loops. The reader hands back either a value or an error
 * text, so the tests look at has_value() first and then at the value or the exact message. Those
 * messages are compared word for word, so rewording one in the reader means changing it here too.
 * The tests share no state and can run in any order.
 */
#include "util/json.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vesk::util {
namespace {

TEST(StrictJson, DuplicateKeysAreRefusedOnlyWhenAsked) {
  EXPECT_TRUE(parse_json(R"({"a":1,"a":2})").has_value());
  // The `a` inside `b` belongs to another object and does not count; the third `a` clashes with
  // the first, so the outer object's keys must still be remembered after the inner one closes.
  auto strict = parse_json(R"({"a":1,"b":{"a":1},"a":2})", true);
  ASSERT_FALSE(strict.has_value());
  EXPECT_EQ(strict.error(), "duplicate field `a`");
  // The same key in sibling objects is no duplicate.
  EXPECT_TRUE(parse_json(R"([{"a":1},{"a":2}])", true).has_value());
}

TEST(StrictJson, OnlyWhitespaceMayFollowTheValue) {
  EXPECT_TRUE(parse_json(" {} \n").has_value());
  EXPECT_FALSE(parse_json("{} x").has_value());
  EXPECT_FALSE(parse_json("").has_value());
}

// Values are written, compared and wiped recursively: no reader may build one deeper than the bound.
TEST(StrictJson, NestingIsBoundedBeforeAnyValueIsBuilt) {
  auto nested = [](std::size_t depth, const std::string& inner = "") {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += i % 2 ? "[" : "{\"k\":";
    text += inner.empty() ? "0" : inner;
    // Closes in reverse order, so each bracket matches its opener: depth 3 gives {"k":[{"k":0}]}.
    for (std::size_t i = depth; i-- > 0;) text += i % 2 ? "]" : "}";
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
  } cases[] = {
      {"at the bound", nested(kMaxJsonDepth), true},
      {"one past it", nested(kMaxJsonDepth + 1), false},
      {"70,000 arrays", std::string(70'000, '[') + std::string(70'000, ']'), false},
      {"brackets inside strings do not count",
       nested(kMaxJsonDepth, "\"" + std::string(600, '[') + "\\\"{\""), true},
      {"unclosed and deep", std::string(600, '{'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool strict : {false, true}) {
      auto parsed = parse_json(c.text, strict);
      EXPECT_EQ(parsed.has_value(), c.accepted) << (parsed ? "" : parsed.error());
      // The message is compared only for refused texts without a quote, the two bare bracket runs.
      // The 600 braces break the grammar at the second one, yet the depth message is expected, so
      // depth has to be judged first.
      if (!c.accepted && c.text.find('"') == std::string::npos)
        EXPECT_EQ(parsed.error(), "nesting deeper than 512 levels");
      if (parsed) EXPECT_FALSE(json_nests_deeper_than(*parsed, kMaxJsonDepth));
    }
  }
  // A value built in code is measured the same way, without recursion.
  Json deep = Json::array();
  Json* innermost = &deep;
  for (int i = 0; i < 100'000; ++i) innermost = &innermost->emplace_back(Json::array());
  EXPECT_TRUE(json_nests_deeper_than(deep, kMaxJsonDepth));
  // The limit is inclusive: an array holding empty containers is 2 levels deep, which is not
  // deeper than 2 but is deeper than 1.
  EXPECT_FALSE(json_nests_deeper_than(Json::parse("[[],{}]"), 2));
  EXPECT_TRUE(json_nests_deeper_than(Json::parse("[[],{}]"), 1));
}

TEST(StrictJson, WritesCompactlyWithSortedFreeFormKeys) {
  auto v = parse_json(R"({"b": 1, "a": [1, 2], "é": null})");
  ASSERT_TRUE(v.has_value());
  // Keys sort by their bytes, so `é`, which starts with 0xC3, comes after `b` and is written
  // unescaped.
  EXPECT_EQ(dump_json(*v), R"({"a":[1,2],"b":1,"é":null})");
}

TEST(StrictJson, DescribesTypesForArgumentErrors) {
  EXPECT_EQ(invalid_type(Json(5), "a string"), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(invalid_type(Json("x"), "a boolean"), "invalid type: string \"x\", expected a boolean");
  EXPECT_EQ(invalid_type(Json::object(), "a sequence"), "invalid type: map, expected a sequence");
}

}  // namespace
}  // namespace vesk::util
