/*
 * Runs the three functions on small in-memory strings, so no test needs a network or a file. The
 * attribute cases feed single tags to html_attribute, the walk case feeds pages to icon_link_hrefs
 * and compares order as well as content, and the sniffing case pairs complete signatures with near
 * misses.
 */
#include "desktop/favicon_page.hpp"

#include <gtest/gtest.h>

namespace vesk::desktop {
namespace {

TEST(HtmlAttribute, ReadsOneTag) {
  struct Case {
    const char* tag;
    const char* name;
    std::optional<std::string> value;
  };
  // The "data-href" row needs a whole-name match. An "href" without a value doesn't end the
  // search, so "/second" is found. "&amp;amp;" gives "&amp;" because replacement is a single pass.
  const Case cases[] = {
      {R"(<link rel="icon" href="/a.png">)", "href", "/a.png"},
      {R"(<LINK REL='Shortcut Icon' HREF='/f.ico?a=1&amp;b=2'>)", "href", "/f.ico?a=1&b=2"},
      {R"(<link rel=icon href=/x.png>)", "href", "/x.png"},
      {R"(<link href = "/sp.png" >)", "href", "/sp.png"},
      {R"(<link data-href="/no" href="/yes">)", "href", "/yes"},
      {R"(<link href href="/second">)", "href", "/second"},
      {R"(<link =x href="/after-eq">)", "href", "/after-eq"},
      {R"(<link title="a href='/in-value'" href="/real">)", "href", "/real"},
      {R"(<link href="/unclosed>)", "href", "/unclosed>"},
      {R"(<link href="&lt;&amp;amp;">)", "href", "&lt;&amp;"},
      {R"(<link href="/first" href="/second">)", "href", "/first"},
      {R"(<link rel="icon"/>)", "href", std::nullopt},
      {R"(<link href>)", "href", std::nullopt},
      {"", "href", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(html_attribute(c.tag, c.name), c.value);
  }
}

TEST(IconLinks, WalkStopsAtTheEndOfTheHead) {
  const std::string page =
      "<html><head><link rel=stylesheet href=/s.css>"
      "<LINK REL=\"Shortcut Icon\" HREF=\"/i.ico?a=1&amp;b=2\">"
      "<link rel=\"mask-icon\" href=\"/m.svg\"><link rel=\"apple-touch-icon-precomposed\" href=\"/p.png\">"
      "<link rel=\"apple-touch-icon\" href=\"/t.png\"><link rel=\"icon\">"
      "</head><link rel=icon href=/body.png>";
  // Only whole rel words count, which leaves out "mask-icon" and the precomposed icon. The last
  // icon link has no href but still holds a place, as none.
  const std::vector<std::optional<std::string>> want = {"/i.ico?a=1&b=2", "/t.png", std::nullopt};
  EXPECT_EQ(icon_link_hrefs(page), want);
  // A tag whose ">" comes only after "</head>" ends the walk.
  EXPECT_TRUE(icon_link_hrefs("<head><link rel=icon href=/a.png</head>>").empty());
  EXPECT_EQ(icon_link_hrefs("<link rel=icon href=/no-head.png>").size(), 1u);
}

TEST(SniffImageMime, RecognisesByFirstBytes) {
  using namespace std::string_literals;
  EXPECT_EQ(sniff_image_mime("\x89PNG\r\n\x1a\n"s + "rest"), "image/png");
  // The s suffix keeps all six bytes; a plain literal would end at its first zero and arrive
  // empty.
  EXPECT_EQ(sniff_image_mime("\0\0\1\0\1\0"s), "image/x-icon");
  EXPECT_EQ(sniff_image_mime("\xFF\xD8\xFF\xE0"s), "image/jpeg");
  EXPECT_EQ(sniff_image_mime("GIF89a..."), "image/gif");
  EXPECT_EQ(sniff_image_mime("GIF87a"), "image/gif");
  EXPECT_EQ(sniff_image_mime("RIFF\x10\0\0\0WEBPVP8 "s), "image/webp");
  // Seven of the eight signature bytes aren't enough.
  EXPECT_FALSE(sniff_image_mime("\x89PNG\r\n\x1a"s));
  EXPECT_FALSE(sniff_image_mime("\0\0\2\0"s));  // a cursor
  EXPECT_FALSE(sniff_image_mime("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"));
  EXPECT_FALSE(sniff_image_mime("BM6\0\0\0"s));
  // RIFF is a shared container, so bytes 8 to 11 decide.
  EXPECT_FALSE(sniff_image_mime("RIFF\0\0\0\0WAVE"s));
  EXPECT_FALSE(sniff_image_mime(""));
}

}  // namespace
}  // namespace vesk::desktop
