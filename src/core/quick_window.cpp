// open_quick_window, so the tray and the shortcut reach the quick-access panel.
#include <cstdio>

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/events.hpp"
#include "core/windows.hpp"
#include "platform/shell.hpp"

namespace vesk::core {

void open_quick_window(App& app) {
  auto& shell = app.shell();
  // An existing panel is reused: it is centered again, shown and focused, and then told by the
  // event that it was opened. A newly created window is sent no such event here.
  if (find_window(app, "quick")) {
    (void)shell.center("quick");
    (void)shell.show("quick");
    (void)shell.focus("quick");
    emit_to(app, "quick", "vesk://quick-open");
    return;
  }
  platform::WindowOptions w;
  w.label = "quick";
  w.title = "Vesk quick access";
  w.width = 620;
  w.height = 460;
  w.resizable = false;
  w.decorations = false;
  w.transparent = true;
  w.always_on_top = true;
  w.skip_taskbar = true;
  w.shadow = true;
  w.focus = true;
  if (auto made = shell.create_window(w); !made) {
    std::fprintf(stderr, "quick access window: %s\n", made.error().c_str());
    return;
  }
  bool protect = false;
  // Without an app state the panel stays unprotected. The lock is held for this statement alone,
  // so the shell call below runs without it.
  if (AppState* state = app.state()) protect = state->security.lock()->config.content_protection;
  (void)shell.set_content_protection("quick", protect);
}

}  // namespace vesk::core
