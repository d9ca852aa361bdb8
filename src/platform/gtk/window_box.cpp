/*
 * Compares two reports field by field, so a one-pixel difference on either axis counts as a
 * change.
 */
#include "platform/gtk/window_box.hpp"

namespace vesk::platform::gtk {

BoxChange box_change(const std::optional<WindowBox>& before, const WindowBox& now) {
  if (!before) return {};
  return {before->x != now.x || before->y != now.y, before->width != now.width || before->height != now.height};
}

}  // namespace vesk::platform::gtk
