#include "context/main_window.hpp"

#include "context/identity.hpp"

namespace vesk::context {

platform::WindowOptions main_window_options() {
  platform::WindowOptions w;
  w.label = "main";
  w.page = "index.html";
  w.title = kProductName;
  w.width = 1320;
  w.height = 850;
  w.min_width = 980;
  w.min_height = 620;
  w.resizable = true;
  // The page draws its own title bar and background.
  w.decorations = false;
  w.transparent = true;
  w.shadow = true;
  w.focus = true;
  w.visible = false;
  return w;
}

}  // namespace vesk::context
