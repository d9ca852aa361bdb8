#include "store/wiki_links.hpp"

#include <gtest/gtest.h>

namespace vesk::store {
namespace {

std::vector<std::string> inners(std::string_view text) {
  std::vector<std::string> out;
  for (const auto& link : find_wiki_links(text)) out.push_back(link.inner);
  return out;
}

std::string emoji(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\xF0\x9F\x98\x80";
  return s;
}

TEST(WikiLinks, FoundOutsideCodeOnly) {
  const struct {
    std::string text;
    std::vector<std::string> links;
  } cases[] = {
      {"See [[Beta]] and [[note: Beta|the b]].", {"Beta", "note: Beta|the b"}},
      {"[[[x]]", {"[x"}},
      {"inline `[[Beta]]` but [[Gamma]]", {"Gamma"}},
      {"```\n[[Beta]]\n```\n[[Gamma]]", {"Gamma"}},
      {"   ```js\n[[Beta]]\n   ```   \nafter [[Gamma]]", {"Gamma"}},
      // A fence opens only at the start of a line, as the Markdown renderer has it.
      {"text ``` more [[Beta]]", {"Beta"}},
      // Backticks in a title pair into a code span that cuts the link.
      {"[[a```b]] then [[Gamma]]", {"Gamma"}},
      // An info text with a backtick makes no fence; four spaces make no fence either.
      {"``` a`b\n[[Beta]]", {"Beta"}},
      {"    ```\n[[Beta]]", {"Beta"}},
      // A fence closes only on a line of as many backticks or more, else runs to the end.
      {"````\n```\n[[Beta]]\n````\n[[Gamma]]", {"Gamma"}},
      {"```\n[[Beta]]", {}},
      {"~~~ md `x`\n[[Beta]]\n```\n~~~~\n[[Gamma]]", {"Gamma"}},
      {"[[]] [[ ]] [[a\nb]] [[ok]]", {"ok"}},
      {"[[" + std::string(160, 'x') + "]] [[" + std::string(161, 'y') + "]]", {std::string(160, 'x')}},
      // Characters beyond the basic plane count two units each, as the page counts them.
      {"[[" + emoji(80) + "]] [[" + emoji(81) + "]]", {emoji(80)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(inners(c.text), c.links);
  }
}

TEST(WikiLinks, TargetsSplitIntoKindWordTitleAndLabel) {
  const struct {
    std::string inner;
    std::optional<std::string> kind;
    std::string title;
    std::size_t word;
    std::size_t target;
  } cases[] = {
      {"Beta", std::nullopt, "Beta", 0, 4},         {" Beta |label", std::nullopt, "Beta", 0, 6},
      {"Login : Bank", "secret", "Bank", 8, 12},    {"sub:Netflix|x", "subscription", "Netflix", 4, 11},
      {"foo: bar", std::nullopt, "foo: bar", 0, 8}, {"sticky:Groceries", "sticky", "Groceries", 7, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inner);
    const auto link = parse_wiki_link(c.inner);
    EXPECT_EQ(link.kind, c.kind);
    EXPECT_EQ(link.title, c.title);
    EXPECT_EQ(link.word, c.word);
    EXPECT_EQ(link.target, c.target);
  }
}

TEST(WikiLinks, TitlesThatCannotCarryALink) {
  for (const char* bad : {"", "   ", "a]b", "a[b", "a|b", "a\nb", "a\rb", "a```b", "use `make`"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(title_fits_links(bad));
  }
  for (const char* good : {"Beta", "Groceries: week 3", "Straße", "a (b) {c}"})
    EXPECT_TRUE(title_fits_links(good));
}

}  // namespace
}  // namespace vesk::store
