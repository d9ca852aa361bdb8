#pragma once
// What the program needs of the desktop: the main-thread loop, windows by label, events to pages,
// the tray, global shortcuts, file dialogs and exit. Backends: fake/ (tests) and gtk/ (Linux).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace vesk::platform {

struct WindowOptions {
  std::string label;
  std::string page = "index.html";
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> x;  // both set: that position, else centred
  std::optional<double> y;
  bool resizable = true;
  bool decorations = true;
  bool transparent = false;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool shadow = true;
  bool focus = true;
  bool visible = true;
};

struct TrayMenuItem {
  std::string id;     // empty for a separator
  std::string text;
  bool enabled = true;
  std::vector<TrayMenuItem> children;  // non-empty: a submenu
  bool separator() const { return id.empty() && text.empty() && children.empty(); }
};

enum class TrayClick { Left, Right, Double, Middle };

struct FileDialogOptions {
  bool save = false;
  bool directory = false;
  bool multiple = false;
  std::string title;
  std::string default_path;
  std::vector<std::pair<std::string, std::vector<std::string>>> filters;  // name, extensions
};

class Shell {
 public:
  virtual ~Shell() = default;

  // Main thread. `post` never waits; `post_wait` runs the task on the main thread and waits,
  // inline when called there already.
  virtual void post(std::function<void()> task) = 0;
  virtual void post_wait(std::function<void()> task) = 0;
  virtual bool on_main_thread() const = 0;

  // Windows by label. Only creation reports an error that callers keep.
  virtual PStatus create_window(const WindowOptions& options) = 0;
  virtual bool window_exists(const std::string& label) = 0;
  virtual std::vector<std::string> window_labels() = 0;
  virtual PStatus show(const std::string& label) = 0;
  virtual PStatus hide(const std::string& label) = 0;
  virtual PStatus focus(const std::string& label) = 0;
  virtual PStatus unminimize(const std::string& label) = 0;
  virtual PStatus center(const std::string& label) = 0;
  virtual PStatus close(const std::string& label) = 0;
  virtual PResult<bool> is_visible(const std::string& label) = 0;
  virtual PResult<bool> is_focused(const std::string& label) = 0;
  virtual PResult<bool> is_minimized(const std::string& label) = 0;
  virtual PStatus set_content_protection(const std::string& label, bool on) = 0;

  // Events to pages: every window when `target` is empty, else the windows with that label.
  virtual PStatus emit(const std::string& event, const std::string& payload_json,
                       const std::optional<std::string>& target) = 0;

  // Close requests: the handler returns true to prevent the close.
  virtual void set_close_handler(std::function<bool(const std::string& label)> handler) = 0;

  // Global shortcuts: parse an accelerator into an id, register by id, one handler for all.
  virtual PResult<std::uint32_t> parse_shortcut(const std::string& accelerator) = 0;
  virtual PStatus register_shortcut(std::uint32_t id) = 0;
  virtual PStatus unregister_all_shortcuts() = 0;
  virtual void set_shortcut_handler(std::function<void(std::uint32_t id, bool pressed)> handler) = 0;

  // Tray icon with its menu.
  virtual PStatus create_tray(const std::string& id, const std::string& tooltip,
                              const std::vector<TrayMenuItem>& menu) = 0;
  virtual PStatus set_tray_menu(const std::string& id, const std::vector<TrayMenuItem>& menu) = 0;
  virtual void set_tray_handlers(std::function<void(const std::string& item_id)> on_menu,
                                 std::function<void(TrayClick click)> on_icon) = 0;

  // Native file dialogs; none when cancelled.
  virtual PResult<std::optional<std::vector<std::string>>> file_dialog(const FileDialogOptions& options) = 0;

  virtual void exit(int code) = 0;
  virtual void restart() = 0;
};

}  // namespace vesk::platform
