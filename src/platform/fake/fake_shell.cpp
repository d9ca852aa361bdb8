/*
 * Simulates the desktop shell in memory, so application code can run without a display while a
 * test plays the user. Other threads queue work with post or post_wait, and pump runs it on the
 * thread that calls it. Operations go through record, which logs the call and may return an armed
 * failure before any state changes. One non-recursive mutex guards the state, so handlers,
 * listeners and queued tasks are copied or moved out and called after it is released, which lets
 * them call back into the shell.
 */
#include "platform/fake/fake_shell.hpp"

#include <algorithm>
#include <future>

#include "platform/accelerator.hpp"

namespace vesk::platform::fake {

FakeShell::FakeShell() : main_id_(std::this_thread::get_id()) {}

void FakeShell::fail_next(const std::string& op, std::string reason) {
  std::lock_guard<std::mutex> hold(mu_);
  failures_[op].push_back(std::move(reason));
}

// The log entry is made first, so failed calls appear in calls() too. An entry reads "show main",
// or just the operation name when the detail is empty. Armed reasons are used up in order, one per
// call.
std::optional<std::string> FakeShell::record(const std::string& op, const std::string& detail) {
  calls_.push_back(detail.empty() ? op : op + " " + detail);
  auto it = failures_.find(op);
  if (it == failures_.end() || it->second.empty()) return std::nullopt;
  std::string reason = std::move(it->second.front());
  it->second.pop_front();
  return reason;
}

// Goes on until it finds the queue empty, so tasks posted by a running task are run in the same
// pump.
void FakeShell::pump() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> hold(mu_);
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs without the lock, since a task may post more work or call other methods that take mu_.
    task();
  }
}

// The condition is tested before anything is pumped, so one that already holds returns true and
// leaves the queue untouched.
bool FakeShell::pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    pump();
    // Checked again right after pumping, so a task that fulfils the condition ends the loop
    // without a wait.
    if (done()) break;
    std::unique_lock<std::mutex> lock(mu_);
    if (std::chrono::steady_clock::now() >= deadline) return done();
    // A post wakes this early; the 2 ms limit is for conditions that another thread makes true
    // without posting anything.
    cv_.wait_for(lock, std::chrono::milliseconds(2), [&] { return !queue_.empty(); });
  }
  return true;
}

void FakeShell::post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> hold(mu_);
    queue_.push_back(std::move(task));
  }
  // Notified after the lock is released, so the woken thread does not at once block on mu_.
  cv_.notify_all();
}

void FakeShell::post_wait(std::function<void()> task) {
  // Queuing from the main thread would block the very thread that has to pump, so the task runs in
  // place, ahead of tasks already queued.
  if (on_main_thread()) {
    task();
    return;
  }
  // std::function needs a copyable callable and a promise can only be moved, hence the shared
  // pointer.
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  post([task = std::move(task), done] {
    task();
    done->set_value();
  });
  // Has no time limit: the caller stays blocked until the main thread pumps this task.
  finished.wait();
}

bool FakeShell::on_main_thread() const { return std::this_thread::get_id() == main_id_; }

PStatus FakeShell::create_window(const WindowOptions& options) {
  std::lock_guard<std::mutex> hold(mu_);
  if (auto reason = record("create_window", options.label)) return std::unexpected(*reason);
  // A duplicate label is an error and leaves the existing window as it was.
  if (windows_.count(options.label)) return std::unexpected("a window with the label `" + options.label + "` already exists");
  FakeWindow w;
  w.options = options;
  w.visible = options.visible;
  // A window created hidden does not get focus even when its options ask for it.
  w.focused = options.visible && options.focus;
  if (w.focused)
    for (auto& [label, other] : windows_) other.focused = false;
  windows_[options.label] = w;
  // The map sorts by label, so creation order is kept separately for window_labels(). Code that
  // removes a window must update both.
  window_order_.push_back(options.label);
  return {};
}

bool FakeShell::window_exists(const std::string& label) {
  std::lock_guard<std::mutex> hold(mu_);
  return windows_.count(label) > 0;
}

std::vector<std::string> FakeShell::window_labels() {
  std::lock_guard<std::mutex> hold(mu_);
  return window_order_;
}

// Shared path of the operations that change a single window: log, armed failure, lookup, then the
// change. The change runs with mu_ held, so it must not call back into the shell.
PStatus FakeShell::window_op(const std::string& op, const std::string& label,
                             const std::function<void(FakeWindow&)>& change) {
  std::lock_guard<std::mutex> hold(mu_);
  if (auto reason = record(op, label)) return std::unexpected(*reason);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::unexpected("window not found");
  change(it->second);
  return {};
}

PStatus FakeShell::show(const std::string& label) {
  return window_op("show", label, [](FakeWindow& w) { w.visible = true; });
}

PStatus FakeShell::hide(const std::string& label) {
  return window_op("hide", label, [](FakeWindow& w) {
    w.visible = false;
    // A hidden window cannot keep focus; show() makes it visible again but does not give the focus
    // back.
    w.focused = false;
  });
}

PStatus FakeShell::focus(const std::string& label) {
  std::lock_guard<std::mutex> hold(mu_);
  if (auto reason = record("focus", label)) return std::unexpected(*reason);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::unexpected("window not found");
  // Focus moves between windows, so this cannot use window_op, which reaches just one. Focusing a
  // hidden window leaves no window focused.
  for (auto& [other_label, other] : windows_) other.focused = false;
  it->second.focused = it->second.visible;
  return {};
}

PStatus FakeShell::unminimize(const std::string& label) {
  return window_op("unminimize", label, [](FakeWindow& w) { w.minimized = false; });
}

PStatus FakeShell::center(const std::string& label) {
  return window_op("center", label, [](FakeWindow& w) {
    // A centred window is represented by having no explicit position.
    w.options.x.reset();
    w.options.y.reset();
  });
}

PStatus FakeShell::close(const std::string& label) {
  std::function<bool(const std::string&)> handler;
  {
    std::lock_guard<std::mutex> hold(mu_);
    if (auto reason = record("close", label)) return std::unexpected(*reason);
    if (!windows_.count(label)) return std::unexpected("window not found");
    // The handler is copied under the lock and called outside it, as it may well query or hide
    // windows.
    handler = close_handler_;
  }
  // A handler that answers true keeps the window open, and the call still counts as a success.
  if (handler && handler(label)) return {};
  std::lock_guard<std::mutex> hold(mu_);
  // The handler ran unlocked and may have removed the window itself; erasing an absent label does
  // nothing.
  windows_.erase(label);
  window_order_.erase(std::remove(window_order_.begin(), window_order_.end(), label), window_order_.end());
  return {};
}

// Plays the user closing a window. Unlike close(), it uses up no armed failure and does not report
// an unknown label.
bool FakeShell::request_close(const std::string& label) {
  std::function<bool(const std::string&)> handler;
  {
    std::lock_guard<std::mutex> hold(mu_);
    calls_.push_back("request_close " + label);
    handler = close_handler_;
  }
  const bool prevented = handler && handler(label);
  if (!prevented) {
    std::lock_guard<std::mutex> hold(mu_);
    windows_.erase(label);
    window_order_.erase(std::remove(window_order_.begin(), window_order_.end(), label), window_order_.end());
  }
  return prevented;
}

namespace {
// Turns an unknown label into an error, so callers can tell it from a plain false. The caller must
// hold mu_ while the map is read.
template <class Get>
PResult<bool> query(std::map<std::string, FakeWindow>& windows, const std::string& label, Get get) {
  auto it = windows.find(label);
  if (it == windows.end()) return std::unexpected(std::string("window not found"));
  return get(it->second);
}
}  // namespace

PResult<bool> FakeShell::is_visible(const std::string& label) {
  std::lock_guard<std::mutex> hold(mu_);
  if (auto reason = record("is_visible", label)) return std::unexpected(*reason);
  return query(windows_, label, [](const FakeWindow& w) { return w.visible; });
}

PResult<bool> FakeShell::is_focused(const std::string& label) {
  std::lock_guard<std::mutex> hold(mu_);
  if (auto reason = record("is_focused", label)) return std::unexpected(*reason);
  return query(windows_, label, [](const FakeWindow& w) { return w.focused; });
}

PResult<bool> FakeShell::is_minimized(const std::string& label) {
  std::lock_guard<std::mutex> hold(mu_);
  if (auto reason = record("is_minimized", label)) return std::unexpected(*reason);
  return query(windows_, label, [](const FakeWindow& w) { return w.minimized; });
}

PStatus FakeShell::set_content_protection(const std::string& label, bool on) {
  return window_op("set_content_protection", label, [on](FakeWindow& w) { w.content_protection = on; });
}

PStatus FakeShell::emit(const std::string& event, const std::string& payload_json,
                        const std::optional<std::string>& target) {
  std::function<void(const EmittedEvent&)> listener;
  EmittedEvent e{event, payload_json, target};
  {
    std::lock_guard<std::mutex> hold(mu_);
    if (auto reason = record("emit", event)) return std::unexpected(*reason);
    // Stored before the listener is called, so a listener that reads events() finds this one
    // included. A failed emit stores nothing.
    events_.push_back(e);
    listener = on_emit_;
  }
  // Runs on the emitting thread with its own copy of the event, so clear_events() cannot pull it
  // away.
  if (listener) listener(e);
  return {};
}

void FakeShell::set_close_handler(std::function<bool(const std::string&)> handler) {
  std::lock_guard<std::mutex> hold(mu_);
  close_handler_ = std::move(handler);
}

// Gives back the id that register_shortcut and press_shortcut work with; parsing alone does not
// register the shortcut.
PResult<std::uint32_t> FakeShell::parse_shortcut(const std::string& accelerator) {
  std::lock_guard<std::mutex> hold(mu_);
  if (auto reason = record("parse_shortcut", accelerator)) return std::unexpected(*reason);
  auto parsed = parse_accelerator(accelerator);
  if (!parsed) return std::unexpected(parsed.error());
  parsed_.insert(parsed->id());
  return parsed->id();
}

PStatus FakeShell::register_shortcut(std::uint32_t id) {
  std::lock_guard<std::mutex> hold(mu_);
  if (auto reason = record("register_shortcut", std::to_string(id))) return std::unexpected(*reason);
  // Registering an id twice fails until unregister_all_shortcuts() has emptied the list.
  if (std::find(registered_.begin(), registered_.end(), id) != registered_.end())
    return std::unexpected(std::string("the shortcut is already registered"));
  registered_.push_back(id);
  return {};
}

PStatus FakeShell::unregister_all_shortcuts() {
  std::lock_guard<std::mutex> hold(mu_);
  if (auto reason = record("unregister_all_shortcuts", "")) return std::unexpected(*reason);
  registered_.clear();
  return {};
}

void FakeShell::set_shortcut_handler(std::function<void(std::uint32_t, bool)> handler) {
  std::lock_guard<std::mutex> hold(mu_);
  shortcut_handler_ = std::move(handler);
}

void FakeShell::press_shortcut(std::uint32_t id, bool pressed) {
  std::function<void(std::uint32_t, bool)> handler;
  {
    std::lock_guard<std::mutex> hold(mu_);
    // A press of an unregistered shortcut is dropped silently and never reaches the handler.
    if (std::find(registered_.begin(), registered_.end(), id) == registered_.end()) return;
    handler = shortcut_handler_;
  }
  if (handler) handler(id, pressed);
}

// The tooltip is ignored, and creating the tray again simply replaces the menu.
PStatus FakeShell::create_tray(const std::string& id, const std::string&, const std::vector<TrayMenuItem>& menu) {
  std::lock_guard<std::mutex> hold(mu_);
  if (auto reason = record("create_tray", id)) return std::unexpected(*reason);
  tray_created_ = true;
  tray_menu_ = menu;
  return {};
}

PStatus FakeShell::set_tray_menu(const std::string& id, const std::vector<TrayMenuItem>& menu) {
  std::lock_guard<std::mutex> hold(mu_);
  if (auto reason = record("set_tray_menu", id)) return std::unexpected(*reason);
  // The tray must have been created first. The id is only logged, not compared with the one given
  // at creation.
  if (!tray_created_) return std::unexpected(std::string("no tray icon"));
  tray_menu_ = menu;
  return {};
}

void FakeShell::set_tray_handlers(std::function<void(const std::string&)> on_menu, std::function<void(TrayClick)> on_icon) {
  std::lock_guard<std::mutex> hold(mu_);
  tray_menu_handler_ = std::move(on_menu);
  tray_icon_handler_ = std::move(on_icon);
}

void FakeShell::click_tray_item(const std::string& id) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard<std::mutex> hold(mu_);
    handler = tray_menu_handler_;
  }
  // The id is passed on as given, without checking that the current menu holds such an item.
  if (handler) handler(id);
}

void FakeShell::click_tray_icon(TrayClick click) {
  std::function<void(TrayClick)> handler;
  {
    std::lock_guard<std::mutex> hold(mu_);
    handler = tray_icon_handler_;
  }
  if (handler) handler(click);
}

PResult<std::optional<std::vector<std::string>>> FakeShell::file_dialog(const FileDialogOptions& options) {
  std::lock_guard<std::mutex> hold(mu_);
  if (auto reason = record("file_dialog", options.title)) return std::unexpected(*reason);
  // The answer is not used up: each dialog gets the same one until set_dialog_answer() changes it.
  return dialog_answer_;
}

void FakeShell::set_dialog_answer(std::optional<std::vector<std::string>> answer) {
  std::lock_guard<std::mutex> hold(mu_);
  dialog_answer_ = std::move(answer);
}

// Only notes the request and its code; the test process keeps running and can read exit_code()
// afterwards.
void FakeShell::exit(int code) {
  std::lock_guard<std::mutex> hold(mu_);
  calls_.push_back("exit " + std::to_string(code));
  exit_code_ = code;
}

void FakeShell::restart() {
  std::lock_guard<std::mutex> hold(mu_);
  calls_.push_back("restart");
}

void FakeShell::set_on_emit(std::function<void(const EmittedEvent&)> listener) {
  std::lock_guard<std::mutex> hold(mu_);
  on_emit_ = std::move(listener);
}

// Sets the flags exactly as given, without logging a call or taking focus from other windows. An
// unknown label is ignored.
void FakeShell::set_window_state(const std::string& label, bool visible, bool focused, bool minimized) {
  std::lock_guard<std::mutex> hold(mu_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  it->second.visible = visible;
  it->second.focused = focused;
  it->second.minimized = minimized;
}

// Returns a snapshot, so later changes to the window do not show in it.
std::optional<FakeWindow> FakeShell::window(const std::string& label) {
  std::lock_guard<std::mutex> hold(mu_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

std::vector<EmittedEvent> FakeShell::events() {
  std::lock_guard<std::mutex> hold(mu_);
  return events_;
}

void FakeShell::clear_events() {
  std::lock_guard<std::mutex> hold(mu_);
  events_.clear();
}

std::vector<std::uint32_t> FakeShell::registered_shortcuts() {
  std::lock_guard<std::mutex> hold(mu_);
  return registered_;
}

std::vector<TrayMenuItem> FakeShell::tray_menu() {
  std::lock_guard<std::mutex> hold(mu_);
  return tray_menu_;
}

std::vector<std::string> FakeShell::calls() {
  std::lock_guard<std::mutex> hold(mu_);
  return calls_;
}

std::optional<int> FakeShell::exit_code() {
  std::lock_guard<std::mutex> hold(mu_);
  return exit_code_;
}

}  // namespace vesk::platform::fake
