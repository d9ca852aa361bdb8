#pragma once
// A window's place and size as the window manager last reported it, and what a new report
// changed: the page hears "moved" and "resized" only for real changes.

#include <optional>

namespace vesk::platform::gtk {

struct WindowBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct BoxChange {
  bool moved = false;
  bool resized = false;
};

// The first report (nothing before it) is the window appearing: no change.
BoxChange box_change(const std::optional<WindowBox>& before, const WindowBox& now);

}  // namespace vesk::platform::gtk
