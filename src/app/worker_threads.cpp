#include "app/worker_threads.hpp"

#include <system_error>
#include <thread>

#include "app/tray.hpp"
#include "app/window_events.hpp"
#include "backup/auto_backup.hpp"
#include "core/app.hpp"
#include "core/lock_coordination.hpp"
#include "platform/shell.hpp"
#include "store/items.hpp"

namespace vesk::app {

void idle_lock_pass(core::App& app, std::uint32_t pass) {
  (void)core::check_auto_lock(app);
  if (pass % 3 == 0) {
    refresh_tray_sessions(app);
  }
}

namespace {

[[noreturn]] void idle_lock_loop(core::App& app) {
  // The menu built at start-up has no sessions yet: they are listed here, not on the main thread.
  refresh_tray_sessions(app);
  for (std::uint32_t pass = 1;; ++pass) {
    std::this_thread::sleep_for(kIdleLockPeriod);
    idle_lock_pass(app, pass);
  }
}

void show_main_fallback(core::App& app, std::chrono::milliseconds delay) {
  std::this_thread::sleep_for(delay);
  app.shell().post_wait([&app] { show_main_if_hidden(app); });
}

}  // namespace

Status start_worker_threads(core::App& app, std::chrono::milliseconds fallback_delay) {
  try {
    std::thread(backup::auto_backup_loop, std::ref(app)).detach();
    std::thread(idle_lock_loop, std::ref(app)).detach();
    std::thread(show_main_fallback, std::ref(app), fallback_delay).detach();
    // The page asks for the items as soon as it runs; a list not taken by then is dropped.
    std::thread(store::Items::warm_first_list, std::ref(app), std::chrono::seconds(30)).detach();
  } catch (const std::system_error& e) {
    return fail(AppError::framework(e.what()));
  }
  return {};
}

}  // namespace vesk::app
