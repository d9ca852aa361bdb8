#pragma once
// Brings an App on the fake platform up over a data folder the way tests and benchmarks want it:
// a hidden main window, every handler, and setup without its threads and tray.

#include <string>

#include "app/setup.hpp"
#include "app/startup.hpp"
#include "core/app.hpp"
#include "platform/fake/fake_platform.hpp"

namespace vesk::testing {

[[nodiscard]] inline Status set_up_fake_app(platform::fake::FakePlatform& fake, core::App& app,
                                            const std::string& data_dir) {
  platform::WindowOptions main_window;
  main_window.label = "main";
  main_window.visible = false;
  (void)fake.shell.create_window(main_window);
  app::install_handlers(app);
  app::SetupOptions options;
  options.data_dir = data_dir;
  options.start_threads = false;
  options.build_tray = false;
  return app::setup(app, options);
}

}  // namespace vesk::testing
