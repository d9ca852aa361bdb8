#include "util/json.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vesk::util {
namespace {

TEST(StrictJson, DuplicateKeysAreRefusedOnlyWhenAsked) {
  EXPECT_TRUE(parse_json(R"({"a":1,"a":2})").has_value());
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

TEST(StrictJson, WritesCompactlyWithSortedFreeFormKeys) {
  auto v = parse_json(R"({"b": 1, "a": [1, 2], "é": null})");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(dump_json(*v), R"({"a":[1,2],"b":1,"é":null})");
}

TEST(StrictJson, DescribesTypesForArgumentErrors) {
  EXPECT_EQ(invalid_type(Json(5), "a string"), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(invalid_type(Json("x"), "a boolean"), "invalid type: string \"x\", expected a boolean");
  EXPECT_EQ(invalid_type(Json::object(), "a sequence"), "invalid type: map, expected a sequence");
}

}  // namespace
}  // namespace vesk::util
