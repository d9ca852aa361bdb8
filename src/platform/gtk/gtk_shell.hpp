#pragma once
// The Linux shell: GTK windows holding WebKitGTK views of our own scheme, the script-message
// bridge, events by evaluation, AppIndicator tray, X11 hotkeys, native file dialogs.
// Construct on the thread that runs the GTK loop, after gtk_init.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/accelerator.hpp"
#include "platform/page_source.hpp"
#include "platform/shell.hpp"
#include "platform/updates.hpp"
#include "util/text_pieces.hpp"

namespace vesk::platform::gtk {

class Tray;
class Hotkeys;
struct PageWindow;

// A page command: window label, name, JSON argument text; `respond(ok, body, pieces)` exactly
// once, from any thread (a long result may come as `pieces`, `body` then empty).
using CommandRespond = std::function<void(bool ok, std::string body, std::shared_ptr<util::TextPieces> pieces)>;
using CommandHandler = std::function<void(const std::string& label, const std::string& name, const std::string& args,
                                          CommandRespond respond)>;

struct ShellOptions {
  bool automation = false;  // views are created as automation-controlled, for WebKitWebDriver
  // Where WebKit keeps the pages' data (local storage included) and its caches; empty: WebKit's
  // own choice.
  std::string web_data_dir;
  std::string web_cache_dir;
  PageSource pages;  // what the views' scheme serves and which page operations it allows
};

class GtkShell final : public Shell, public Windows, public TrayIcon, public Shortcuts {
 public:
  explicit GtkShell(ShellOptions options);
  ~GtkShell() override;

  void set_command_handler(CommandHandler handler);
  // Runs the GTK loop until exit(); returns the exit code.
  int run();
  // Called just before the process ends (exit and restart), e.g. to drop the instance socket.
  void set_before_exit(std::function<void()> hook);

  // Shell.
  void post(std::function<void()> task) override;
  void post_wait(std::function<void()> task) override;
  bool on_main_thread() const override;
  Windows& windows() override { return *this; }
  TrayIcon& tray() override { return *this; }
  Shortcuts& shortcuts() override { return *this; }

  // Windows.
  PStatus create_window(const WindowOptions& options) override;
  bool window_exists(const std::string& label) override;
  std::vector<std::string> window_labels() override;
  PStatus show(const std::string& label) override;
  PStatus hide(const std::string& label) override;
  PStatus focus(const std::string& label) override;
  PStatus unminimize(const std::string& label) override;
  PStatus center(const std::string& label) override;
  PStatus close(const std::string& label) override;
  PResult<bool> is_visible(const std::string& label) override;
  PResult<bool> is_focused(const std::string& label) override;
  PResult<bool> is_minimized(const std::string& label) override;
  PStatus set_content_protection(const std::string& label, bool on) override;
  PStatus emit(const std::string& event, const std::string& payload_json,
               const std::optional<std::string>& target) override;
  void set_close_handler(std::function<bool(const std::string&)> handler) override;

  // Shortcuts.
  PResult<std::uint32_t> parse_shortcut(const std::string& accelerator) override;
  PStatus register_shortcut(std::uint32_t id) override;
  PStatus unregister_all_shortcuts() override;
  void set_shortcut_handler(std::function<void(std::uint32_t, bool)> handler) override;

  // TrayIcon.
  PStatus create_tray(const std::string& id, const std::string& tooltip,
                      const std::vector<TrayMenuItem>& menu) override;
  PStatus set_tray_menu(const std::string& id, const std::vector<TrayMenuItem>& menu) override;
  void set_tray_handlers(std::function<void(const std::string&)> on_menu,
                         std::function<void(TrayClick)> on_icon) override;

  PResult<std::optional<std::vector<std::string>>> file_dialog(const FileDialogOptions& options) override;
  void exit(int code) override;
  // The updater the page's update operations use; none answers that there is no update.
  void set_updates(Updates* updates) { updates_ = updates; }
  // Starts the program anew just before a restart exits; none only exits.
  void set_relaunch(std::function<void()> relaunch) { relaunch_ = std::move(relaunch); }
  void restart() override;

  // Used by the views (main thread).
  const PageSource& pages() const { return options_.pages; }
  PageWindow* find(const std::string& label);
  PageWindow* find_by_view(void* view);
  void page_message(PageWindow& window, const std::string& message, void* reply);
  void close_requested(const std::string& label);
  void emit_window_event(PageWindow& window, const std::string& event, const std::string& payload_json);
  // The first automation-controlled view, for WebKitWebDriver's new session.
  void* automation_view();

 private:
  template <class T>
  T on_main(std::function<T()> task);
  PStatus with_window(const std::string& label, const std::function<void(PageWindow&)>& action);
  void run_op(PageWindow& window, const std::string& name, const std::string& args, std::function<void(bool, std::string)> respond);
  void finish(int code);

  ShellOptions options_;
  std::thread::id main_id_;
  std::map<std::string, std::unique_ptr<PageWindow>> windows_;
  std::vector<std::string> order_;
  CommandHandler command_handler_;
  std::function<bool(const std::string&)> close_handler_;
  std::function<void()> before_exit_;
  std::unique_ptr<Tray> tray_;
  std::unique_ptr<Hotkeys> hotkeys_;
  std::function<void(const std::string&)> tray_menu_handler_;
  std::function<void(std::uint32_t, bool)> shortcut_handler_;
  std::uint32_t shortcut_time_ = 0;  // X time of the last shortcut press; main thread (the filter runs there)
  Updates* updates_ = nullptr;
  std::function<void()> relaunch_;
  std::map<std::uint32_t, std::string> accelerators_;  // id -> canonical text, main thread
  int exit_code_ = 0;
};

}  // namespace vesk::platform::gtk
