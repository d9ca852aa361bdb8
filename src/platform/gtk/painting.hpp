#pragma once
// How the web process paints its layers and composites them. Without a GPU, "GPU" painting
// runs on a software GL that is slower than Skia's own CPU raster and holds about twice the
// memory, so then the page is painted on the CPU. The compositor stays on either way; without a
// GPU it also runs on the software GL, so then it redraws only the part of the window that
// changed instead of the whole window on every frame.

#include <string_view>

#include <webkit2/webkit2.h>

namespace vesk::platform::gtk {

// True when CPU painting should be asked for: no DRM render node (no GPU to paint with) and
// no choice of the user's own in WEBKIT_SKIA_ENABLE_CPU_RENDERING (`set` tells whether it is set).
bool wants_cpu_painting(bool has_render_node, bool set);

// True when the compositor should redraw only what changed: no DRM render node.
bool wants_damage_compositing(bool has_render_node);

// Whether /dev/dri holds a render node ("renderD128" and on).
bool has_render_node(std::string_view dri_dir = "/dev/dri");

// Sets WEBKIT_SKIA_ENABLE_CPU_RENDERING=1 when `wants_cpu_painting`; before any thread or web
// view exists, since the web process reads it from the environment it starts with.
void choose_painting();

// The feature of `features` named `identifier`, or null: features come and go between WebKit
// releases, and one that is gone is left alone.
WebKitFeature* find_feature(WebKitFeatureList* features, std::string_view identifier);

// A new view's compositing: damage-only redraws when `wants_damage_compositing`.
void choose_compositing(WebKitSettings* settings);

}  // namespace vesk::platform::gtk
