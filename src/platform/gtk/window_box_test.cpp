/*
 * Runs box_change over pairs of reports and checks the moved and resized flags separately, since
 * one report can set both.
 */
#include "platform/gtk/window_box.hpp"

#include <gtest/gtest.h>

namespace vesk::platform::gtk {
namespace {

TEST(WindowBox, ReportsOnlyWhatChanged) {
  const WindowBox at{100, 80, 320, 300};
  struct Case {
    const char* what;
    std::optional<WindowBox> before;
    WindowBox now;
    bool moved;
    bool resized;
  };
  // In the last case the bottom right corner stays put: 100 + 320 and 90 + 330 are both 420, 80 +
  // 300 and 70 + 310 both 380. The origin still changes, so it counts as a move.
  const Case cases[] = {
      {"the first report is the window appearing", std::nullopt, at, false, false},
      {"the same box again (a restack, a focus change)", at, at, false, false},
      {"dragged", at, {140, 80, 320, 300}, true, false},
      {"dragged down only", at, {100, 81, 320, 300}, true, false},
      {"resized from the bottom right", at, {100, 80, 360, 310}, false, true},
      {"resized from the top left moves it too", at, {90, 70, 330, 310}, true, true},
  };
  for (const auto& c : cases) {
    const BoxChange got = box_change(c.before, c.now);
    EXPECT_EQ(got.moved, c.moved) << c.what;
    EXPECT_EQ(got.resized, c.resized) << c.what;
  }
}

}  // namespace
}  // namespace vesk::platform::gtk
