// vesk-desktop: the Linux program. Builds the GTK platform and runs core's start-up on it.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <malloc.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/page_commands.hpp"
#include "app/startup.hpp"
#include "app/window_events.hpp"
#include "context/app_context.hpp"
#include "context/assets.hpp"
#include "context/identity.hpp"
#include "context/page_ops.hpp"
#include "core/app.hpp"
#include "core/data_dir.hpp"
#include "core/runtime.hpp"
#include "desktop/https_transport.hpp"
#include "desktop/relaunch.hpp"
#include "desktop/update_fetch.hpp"
#include "desktop/update_service.hpp"
#include "platform/clock.hpp"
#include "platform/dump_guard.hpp"
#include "platform/gtk/gtk_shell.hpp"
#include "platform/gtk/painting.hpp"
#include "platform/gtk/services.hpp"
#include "platform/gtk/single_instance.hpp"
#include "platform/posix_processes.hpp"
#include "util/huge_pages.hpp"

namespace {

// Test-only: WebKitWebDriver drives the views when this is "1".
bool automation_requested() {
  const char* value = std::getenv("VESK_AUTOMATION");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// Test-only, with automation: a longer fallback delay, so a page that never shows `main` is seen.
std::chrono::milliseconds fallback_delay(bool automation) {
  const char* value = automation ? std::getenv("VESK_TEST_FALLBACK_MS") : nullptr;
  if (value == nullptr) return std::chrono::seconds(5);
  char* end = nullptr;
  const unsigned long ms = std::strtoul(value, &end, 10);
  if (end == value || *end != '\0' || ms > 600000) return std::chrono::seconds(5);
  return std::chrono::milliseconds(ms);
}

// WebKit's own files (local storage, its caches) go in the program's folders, not in folders
// named after the executable; empty when a folder can't be resolved (WebKit then picks its own).
vesk::platform::gtk::ShellOptions shell_options() {
  using namespace vesk;
  platform::gtk::ShellOptions options{automation_requested()};
  if (auto data = core::resolve_data_dir()) options.web_data_dir = *data + "/webkit";
  if (auto cache = core::resolve_cache_dir()) options.web_cache_dir = *cache + "/webkit";
  // The backend serves the embedded page and checks page operations through the context.
  options.pages = platform::PageSource{&context::serve_asset, &context::op_refusal};
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vesk;
  // Before any set-up: `--help` and `--version` create no data folder and reach no running Vesk.
  const app::CommandLine command_line =
      app::read_command_line(std::vector<std::string>(argv + std::min(argc, 1), argv + argc), "vesk-desktop");
  if (command_line.action == app::CommandLine::Action::PrintAndExit) {
    std::fputs(command_line.text.c_str(), stdout);
    return 0;
  }
  if (command_line.action == app::CommandLine::Action::Refuse) {
    std::fputs(command_line.text.c_str(), stderr);
    return 2;
  }
  // The application id names the windows' class (what a desktop entry's StartupWMClass matches)
  // and GLib's idea of the program. No application name: GDK would give it as the title of every
  // untitled helper window, which a window list then shows as a second "Vesk".
  g_set_prgname(context::kIdentifier);
  // Before any secret can enter memory: no core dump, no reading by the user's other processes.
  (void)platform::keep_out_of_dumps();
  // Every worker thread would get an allocator arena of its own, each keeping the freed text of
  // the large replies it built; two are plenty for a desktop program's commands.
  mallopt(M_ARENA_MAX, 2);
  // A fixed threshold: buffers of 1 MiB or more (large replies) are mapped on their own and go
  // back to the system when freed, instead of raising the threshold and staying in an arena.
  constexpr int kOwnMapping = 1 << 20;
  mallopt(M_MMAP_THRESHOLD, kOwnMapping);
  util::blocks_mapped_from(kOwnMapping);
  // First, while this is the only thread: it sets a variable the web process reads at its start.
  platform::gtk::choose_painting();
  // A second launch hands over and ends. The lock
  // comes before any set-up, so two launches close together never both run.
  const auto folder = platform::gtk::instance_folder();
  if (!folder) {
    std::fprintf(stderr, "error while running Vesk: %s\n", folder.error().c_str());
    return 1;
  }
  platform::gtk::SingleInstance instance;
  const auto first = instance.claim(*folder);
  if (!first) {
    std::fprintf(stderr, "error while running Vesk: %s\n", first.error().c_str());
    return 1;
  }
  if (!*first) return 0;

  const context::AppContext app_context = context::app_context_thread();
  // The global shortcuts are X11 key grabs; on a Wayland session they work through XWayland.
  gdk_set_allowed_backends("x11,*");
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "error while running Vesk: cannot open the display\n");
    return 1;
  }
  // Both parts of WM_CLASS are the id: GTK's start-up sets the class part to the capitalised
  // name, so this comes after it and before any window.
  gdk_set_program_class(context::kIdentifier);

  platform::gtk::GtkShell shell(shell_options());
  platform::SystemClock clock;
  platform::gtk::SecretStore credentials;
  platform::gtk::DesktopClipboard clipboard(shell);
  platform::gtk::GioOpener opener;
  platform::PosixProcesses processes;
  core::Runtime runtime;
  core::App app(platform::Platform{shell, clock, credentials, clipboard, opener, processes}, runtime);

  // The feed's address and key are the build's own; no setting or variable moves them.
  auto update_transport = desktop::curl_transport(desktop::kPublicOnly);
  auto update_resolver = desktop::system_resolver();
  desktop::UpdateService updates(
      desktop::running_program_setup(app_context.update_feed.endpoints, app_context.update_feed.public_key),
      desktop::https_update_fetch(*update_transport, *update_resolver, desktop::kPublicOnly));
  shell.set_updates(&updates);
  // After an update the running program's path holds the new one: that is what starts.
  shell.set_relaunch([] {
    if (auto started = desktop::relaunch_running_program(); !started)
      std::fprintf(stderr, "restart: %s\n", started.error().text().c_str());
  });

  instance.serve([&app] { app::on_second_instance(app); });
  shell.set_before_exit([&instance] { instance.release(); });
  shell.set_command_handler([&app](const std::string& label, const std::string& name, const std::string& args,
                                   platform::gtk::CommandRespond respond) {
    app::handle_page_command(app, label, name, args, std::move(respond));
  });

  if (auto ok = app::start_app(app, app_context.main_window, true, fallback_delay(automation_requested())); !ok) {
    std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n", ok.error().text().c_str());
    instance.release();
    return 1;
  }
  // A polite end (logout, kill) leaves no instance socket behind.
  g_unix_signal_add(SIGTERM, +[](gpointer data) -> gboolean {
    static_cast<platform::gtk::GtkShell*>(data)->exit(0);
    return G_SOURCE_REMOVE;
  }, &shell);
  return shell.run();
}
