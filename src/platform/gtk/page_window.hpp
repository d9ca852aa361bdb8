#pragma once
// One window of the program: a GTK window holding the WebKit view of its page.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/window_box.hpp"

namespace vesk::platform::gtk {

class GtkShell;

struct PageWindow {
  GtkShell* shell = nullptr;
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  bool minimized = false;
  bool maximized = false;
  std::optional<WindowBox> box;  // as the last configure event left it
  std::vector<std::string> drag_paths;  // of the drag over the view, until its drop
  const void* drag_context = nullptr;   // that drag, compared only, never followed
  bool content_protection = false;  // recorded; X11 has no capture exclusion
  std::string bridge_key;  // held only by the view's injected script; every message carries it
};

}  // namespace vesk::platform::gtk
