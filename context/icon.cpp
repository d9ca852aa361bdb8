/*
 * Hands out the SVG markup as a view of a string literal, so callers may keep it for the whole
 * run.
 */
#include "context/icon.hpp"

namespace vesk::context {

std::string_view default_icon_svg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64" width="64" height="64">
<rect x="4" y="4" width="56" height="56" rx="14" fill="#2f5d50"/>
<path d="M18 20 L32 46 L46 20" fill="none" stroke="#f3efe4" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"/>
</svg>
)";
}

}  // namespace vesk::context
