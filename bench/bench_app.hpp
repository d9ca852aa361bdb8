#pragma once
// What the benchmarks that drive a whole App share: a home of temporary folders, and an App on the
// fake platform set up without its threads and tray.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

#include "app/setup.hpp"
#include "app/startup.hpp"
#include "core/app.hpp"
#include "core/runtime.hpp"
#include "platform/fake/fake_platform.hpp"
#include "testing/fake_app_setup.hpp"
#include "testing/isolated_home.hpp"

namespace vesk::bench {

using testing::isolate_home;

// Creates the hidden main window and runs setup over `data`; false (after printing why) on failure.
inline bool start_app(platform::fake::FakePlatform& fake, const std::filesystem::path& data,
                      std::unique_ptr<core::Runtime>& runtime, std::unique_ptr<core::App>& app) {
  runtime = std::make_unique<core::Runtime>(2, 2);
  app = std::make_unique<core::App>(fake.platform(), *runtime);
  if (auto ok = testing::set_up_fake_app(fake, *app, data.string()); !ok) {
    std::fprintf(stderr, "setup failed: %s\n", ok.error().text().c_str());
    return false;
  }
  return true;
}

}  // namespace vesk::bench
