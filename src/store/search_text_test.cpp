/*
 * Pins the text rules of search with exact strings: how queries split, what match text they give,
 * and where a snippet's window and marks fall. The snippet cases are built around byte offsets, so
 * a change to the window's size needs new paddings here.
 */
#include "store/search_text.hpp"

#include <gtest/gtest.h>

namespace vesk::store {
namespace {

TEST(SearchTerms, SplitOnNonAlphanumericsAndLowerCaseFully) {
  struct Case {
    const char* query;
    std::vector<std::string> terms;
  } cases[] = {
      {"Déjà-vu 2024!", {"déjà", "vu", "2024"}},
      {"  ,;  ", {}},
      {"", {}},
      {"ΣΑΣ x", {"σας", "x"}},
      {"a a", {"a", "a"}},
      {"snake_case", {"snake", "case"}},
      {"日本語テキスト", {"日本語テキスト"}},
      {"x²", {"x²"}},  // superscript two is numeric
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(query_terms(c.query), c.terms);
  }
}

TEST(SearchTerms, MatchTextIsPrefixPhrases) {
  EXPECT_EQ(fts_match_query("Hello, World"), std::optional<std::string>("\"hello\"* \"world\"*"));
  // Quotes and a star alone give no term, so there is no match text at all.
  EXPECT_EQ(fts_match_query("\"\"*"), std::nullopt);
}

TEST(SearchSnippet, MarksWholeWordsThatStartWithATerm) {
  EXPECT_EQ(sealed_item_snippet("T", "Searching and research", {"search"}), "<mark>Searching</mark> and research");
  // Carriage return and line feed each become a space, hence the two spaces after "one".
  EXPECT_EQ(sealed_item_snippet("T", "line one\r\nline two", {"two"}), "line one  line <mark>two</mark>");
}

TEST(SearchSnippet, WindowEdgesGetAnEllipsis) {
  const std::string pad30(30, 'a');
  // The match is at byte 31, so the window starts at 0 and no ellipsis leads.
  EXPECT_EQ(sealed_item_snippet("T", pad30 + " key", {"key"}).rfind("…", 0), std::string::npos);
  const std::string pad51(51, 'b');
  // The match at byte 51 is the first to move the window, which starts at 1 and drops a single
  // byte.
  const std::string at51 = sealed_item_snippet("T", pad51 + "key", {"key"});
  EXPECT_EQ(at51.rfind("…", 0), 0u);
  const std::string long_tail = sealed_item_snippet("T", "key " + std::string(200, 'c'), {"key"});
  EXPECT_TRUE(long_tail.ends_with("…"));
  EXPECT_TRUE(long_tail.starts_with("<mark>key</mark>"));
}

TEST(SearchSnippet, NeverSplitsAMultiByteCharacter) {
  // The window's end falls inside a three-byte character: that character is left out.
  std::string body = "key " + std::string(85, 'x') + "€€";
  // The window ends at byte 90, but the first euro sign takes bytes 89 to 91, so the end moves
  // back to 89.
  const std::string snippet = sealed_item_snippet("T", body, {"key"});
  EXPECT_TRUE(snippet.ends_with("x…")) << snippet;
}

TEST(SearchSnippet, FallsBackToTheTitleWhenTheBodyHoldsNoTerm) {
  EXPECT_EQ(sealed_item_snippet("Alpha beta", "nothing here", {"beta"}), "Alpha <mark>beta</mark>");
  // No term anywhere: the start of the title.
  EXPECT_EQ(sealed_item_snippet("Alpha", "nothing", {"zzz"}), "Alpha");
}

}  // namespace
}  // namespace vesk::store
