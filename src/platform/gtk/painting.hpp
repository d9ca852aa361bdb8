#pragma once
// How the web process paints its layers. Without a GPU, "GPU" painting runs on a software GL
// that is slower than Skia's own CPU raster and holds about twice the memory, so then the page
// is painted on the CPU. The compositor stays on either way.

#include <string_view>

namespace vesk::platform::gtk {

// True when CPU painting should be asked for: no DRM render node (no GPU to paint with) and
// no choice of the user's own in WEBKIT_SKIA_ENABLE_CPU_RENDERING (`set` tells whether it is set).
bool wants_cpu_painting(bool has_render_node, bool set);

// Whether /dev/dri holds a render node ("renderD128" and on).
bool has_render_node(std::string_view dri_dir = "/dev/dri");

// Sets WEBKIT_SKIA_ENABLE_CPU_RENDERING=1 when `wants_cpu_painting`; before any thread or web
// view exists, since the web process reads it from the environment it starts with.
void choose_painting();

}  // namespace vesk::platform::gtk
