#pragma once
// How the web process draws the page. Without a GPU, WebKit's "GPU" painting and its compositor
// both run on a software GL: painting there is slower than Skia's own CPU raster and holds about
// twice the memory, and every composited frame draws the whole window again on the CPU, so that
// typing in a note kept the processor busy and its frames long. So then the page is painted on
// the CPU and not composited.

#include <string_view>

namespace vesk::platform::gtk {

// True when one of WebKit's variables should be set for drawing on the CPU: no DRM render node
// (no GPU to draw with) and no value of the user's own for it (`set` tells whether there is one).
bool wants_cpu_drawing(bool has_render_node, bool set);

// Whether /dev/dri holds a render node ("renderD128" and on).
bool has_render_node(std::string_view dri_dir = "/dev/dri");

// Sets WEBKIT_SKIA_ENABLE_CPU_RENDERING=1 and WEBKIT_DISABLE_COMPOSITING_MODE=1, each where
// `wants_cpu_drawing`; before any thread or web view exists, since WebKit reads them when it
// starts and the web process from the environment it starts with.
void choose_painting();

}  // namespace vesk::platform::gtk
