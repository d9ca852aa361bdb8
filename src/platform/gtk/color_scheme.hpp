#pragma once
// The desktop's light or dark style as the settings portal tells it (org.freedesktop.appearance
// color-scheme), applied to GTK's prefer-dark setting, which WebKit turns into the page's
// prefers-color-scheme. Without a portal, or with no preference, the GTK theme decides alone.

#include <cstdint>
#include <optional>

namespace vesk::platform::gtk {

// The portal's value: 1 prefers dark, 2 prefers light, anything else has no preference (nothing).
std::optional<bool> prefers_dark(std::uint32_t color_scheme);

// Main thread, after gtk_init: asks the portal once (without waiting for it) and follows its
// changes for the rest of the run.
void follow_desktop_color_scheme();

}  // namespace vesk::platform::gtk
