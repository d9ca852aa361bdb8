#pragma once
// The default window icon, also the tray icon's picture: a small SVG mark.

#include <string_view>

namespace vesk::context {

std::string_view default_icon_svg();

}  // namespace vesk::context
