#pragma once
// In-memory shell: a real main-thread queue that the test (or vesk-invoke) pumps, windows and
// events recorded, shortcuts pressed by hand, and any call made to fail on demand.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/shell.hpp"

namespace vesk::platform::fake {

struct FakeWindow {
  WindowOptions options;
  bool visible = false;
  bool focused = false;
  bool minimized = false;
  bool content_protection = false;
};

struct EmittedEvent {
  std::string event;
  std::string payload;
  std::optional<std::string> target;
};

// One fake serves the shell and its three concerns, so one call log and one failure list
// cover them all.
class FakeShell final : public Shell, public Windows, public TrayIcon, public Shortcuts {
 public:
  FakeShell();  // the constructing thread is the main thread

  // Test controls.
  void fail_next(const std::string& op, std::string reason = "injected failure");
  void pump();  // runs every queued main-thread task
  // Pumps until `done()` holds or the timeout passes; returns done().
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  void press_shortcut(std::uint32_t id, bool pressed = true);
  bool request_close(const std::string& label);  // true when the handler prevented it
  void click_tray_item(const std::string& id);
  void click_tray_icon(TrayClick click);
  void set_on_emit(std::function<void(const EmittedEvent&)> listener);
  void set_dialog_answer(std::optional<std::vector<std::string>> answer);

  std::optional<FakeWindow> window(const std::string& label);
  std::vector<EmittedEvent> events();
  void clear_events();
  std::vector<std::uint32_t> registered_shortcuts();
  std::vector<TrayMenuItem> tray_menu();
  std::vector<std::string> calls();
  std::optional<int> exit_code();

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
  void restart() override;

  // Window state a test may set directly (e.g. a user minimising a window).
  void set_window_state(const std::string& label, bool visible, bool focused, bool minimized);

 private:
  // Records the call and reports an injected failure for `op`, if one is armed. Holds mu_.
  std::optional<std::string> record(const std::string& op, const std::string& detail);
  PStatus window_op(const std::string& op, const std::string& label, const std::function<void(FakeWindow&)>& change);

  std::thread::id main_id_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::map<std::string, FakeWindow> windows_;
  std::vector<std::string> window_order_;
  std::vector<EmittedEvent> events_;
  std::map<std::string, std::deque<std::string>> failures_;
  std::vector<std::string> calls_;
  std::set<std::uint32_t> parsed_;
  std::vector<std::uint32_t> registered_;
  std::vector<TrayMenuItem> tray_menu_;
  bool tray_created_ = false;
  std::optional<int> exit_code_;
  std::optional<std::vector<std::string>> dialog_answer_;
  std::function<bool(const std::string&)> close_handler_;
  std::function<void(std::uint32_t, bool)> shortcut_handler_;
  std::function<void(const std::string&)> tray_menu_handler_;
  std::function<void(TrayClick)> tray_icon_handler_;
  std::function<void(const EmittedEvent&)> on_emit_;
};

}  // namespace vesk::platform::fake
