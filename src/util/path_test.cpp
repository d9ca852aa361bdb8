/*
 * Checks the path rules on literal text, so no file has to exist. Two tests walk tables of paths
 * and expected results, with the path traced so that a failing row names itself. The last one
 * gives its inputs directly, since they need explicit lengths.
 */
#include "util/path.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vesk::util {
namespace {

TEST(PathText, LastNamedComponent) {
  const struct {
    std::string_view path;
    std::optional<std::string_view> name;
  } cases[] = {
      {"/a/b", "b"},   {"/a/b/", "b"},         {"/a/b/.", "b"},  {"/a/b/./", "b"}, {"b", "b"},
      {"a/./", "a"},   {"//a", "a"},           {"/", std::nullopt}, {"", std::nullopt},
      {".", std::nullopt}, {"/a/..", std::nullopt}, {"/a/../", std::nullopt}, {"/.", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(last_named_component(c.path), c.name);
  }
}

TEST(PathText, ExtensionsOfTheLastComponent) {
  const struct {
    std::string_view path;
    std::string_view extension;
    bool markdown;
  } cases[] = {
      {"/x/notes.md", "md", true}, {"/x/README.MD", "MD", true}, {"/x/a.Md", "Md", true},
      {"/x.md/notes", "", false},  {"/x/.md", "", false},        {"/x/a.b.md", "md", true},
      {"/x/a.mdx", "mdx", false},  {"/x/a.", "", false},         {"notes.md", "md", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(extension_of(c.path), c.extension);
    // Stated per row instead of derived from the extension: "MD" and "Md" pin the case rule, "mdx"
    // the length.
    EXPECT_EQ(has_markdown_extension(c.path), c.markdown);
  }
}

TEST(PathText, ZeroCharacters) {
  EXPECT_FALSE(holds_nul("/home/me/victim.txt.md"));
  // The length keeps the view from stopping at the zero: 19 characters, the zero and ".md" make
  // 23.
  EXPECT_TRUE(holds_nul(std::string_view("/home/me/victim.txt\0.md", 23)));
  EXPECT_TRUE(holds_nul(std::string_view("\0", 1)));
}

}  // namespace
}  // namespace vesk::util
