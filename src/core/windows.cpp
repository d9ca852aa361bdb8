#include "core/windows.hpp"

#include "core/app.hpp"
#include "platform/shell.hpp"

namespace vesk::core {

bool find_window(App& app, const std::string& label) { return app.shell().window_exists(label); }

void show_main_window(App& app) {
  if (!find_window(app, "main")) return;
  (void)app.shell().unminimize("main");
  (void)app.shell().show("main");
  (void)app.shell().focus("main");
}

void hide_quick_window(App& app) {
  if (find_window(app, "quick")) (void)app.shell().hide("quick");
}

}  // namespace vesk::core
