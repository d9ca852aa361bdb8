/*
 * Drives the app's windows by label, doing the work inside tasks that on_main_thread either runs
 * at once or posts. A task looks its window up when it runs, not when it was requested, so a
 * window that closed in between is simply skipped. The tasks hold App by reference, so the App
 * must outlive whatever is still queued.
 */
#include "core/windows.hpp"

#include <cstdio>

#include "core/app.hpp"
#include "core/events.hpp"
#include "core/keys.hpp"
#include "core/lock_coordination.hpp"
#include "platform/shell.hpp"

namespace vesk::core {
namespace {

// Reads the setting from the lock configuration; before the app has a state it counts as off.
bool content_protection(App& app) {
  AppState* state = app.state();
  return state != nullptr && Keys::lock_config(*state).content_protection;
}

platform::WindowOptions quick_window_options() {
  platform::WindowOptions o;
  o.label = "quick";
  o.title = "Vesk quick access";
  o.width = 620;
  o.height = 460;
  o.resizable = false;
  o.decorations = false;
  o.transparent = true;
  o.always_on_top = true;
  o.skip_taskbar = true;
  o.shadow = true;
  o.focus = true;
  return o;
}

}  // namespace

void on_main_thread(App& app, std::function<void()> task) {
  if (app.shell().on_main_thread()) task();
  else app.shell().post(std::move(task));
}

bool find_window(App& app, const std::string& label) { return app.shell().windows().window_exists(label); }

void show_main_window(App& app) {
  on_main_thread(app, [&app] {
    if (!find_window(app, "main")) return;
    (void)app.shell().windows().unminimize("main");
    (void)app.shell().windows().show("main");
    (void)app.shell().windows().focus("main");
  });
}

void hide_quick_window(App& app) {
  on_main_thread(app, [&app] {
    if (find_window(app, "quick")) (void)app.shell().windows().hide("quick");
  });
}

void open_quick_window(App& app) {
  on_main_thread(app, [&app] {
    if (find_window(app, "quick")) {
      (void)app.shell().windows().center("quick");
      (void)app.shell().windows().show("quick");
      (void)app.shell().windows().focus("quick");
      emit_to(app, "quick", "vesk://quick-open");
      return;
    }
    // Reached when no "quick" window exists. Protection is applied only after creation succeeds,
    // because it is set by label on an existing window.
    if (auto made = app.shell().windows().create_window(quick_window_options()); !made) {
      std::fprintf(stderr, "quick access window: %s\n", made.error().c_str());
      return;
    }
    (void)app.shell().windows().set_content_protection("quick", content_protection(app));
  });
}

void close_sticky_window(App& app, const std::string& id) {
  // The label is built here and owned by the task, since `id` may be gone by the time a posted
  // task runs.
  on_main_thread(app, [&app, label = "sticky-" + id] {
    if (find_window(app, label)) (void)app.shell().windows().close(label);
  });
}

}  // namespace vesk::core
