#include "platform/gtk/web_view.hpp"

#include <gtest/gtest.h>

namespace vesk::platform::gtk {
namespace {

TEST(Navigation, OnlyOurPagesLoadAndOnlyLinkClicksLeave) {
  struct Case {
    const char* what;
    const char* uri;
    bool in_view;
    bool link_click;
    bool automation;
    Navigation expected;
  };
  const Case cases[] = {
      {"our own page", "vesk://app/index.html", true, false, false, Navigation::Load},
      {"our page as a new window", "vesk://app/index.html", false, true, false, Navigation::Ignore},
      {"a link to the web", "https://example.test/a", true, true, false, Navigation::OpenOutside},
      {"a link asking for a new window", "http://example.test/", false, true, false, Navigation::OpenOutside},
      {"a mail link", "mailto:a@example.test", true, true, false, Navigation::OpenOutside},
      {"a form posting what was typed", "https://evil.test/grab?pw=x", true, false, false, Navigation::Ignore},
      {"a form to a new window", "https://evil.test/grab", false, false, false, Navigation::Ignore},
      {"a link to a file", "file:///etc/passwd", true, true, false, Navigation::Ignore},
      {"a look-alike of our scheme", "vesk://apps/index.html", true, false, false, Navigation::Ignore},
      {"a data page without automation", "data:text/html,x", true, false, false, Navigation::Ignore},
      {"a data page under automation", "data:text/html,x", true, false, true, Navigation::Load},
      {"a blank page under automation", "about:blank", true, false, true, Navigation::Load},
      {"nothing", "", true, true, false, Navigation::Ignore},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decide_navigation(c.uri, c.in_view, c.link_click, c.automation), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace vesk::platform::gtk
