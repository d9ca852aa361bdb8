#pragma once
// The program's windows by label, and the events their pages receive. Main thread only, unless a
// backend says otherwise.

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

class Windows {
 public:
  virtual ~Windows() = default;

  // Only creation reports an error that callers keep.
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
};

}  // namespace vesk::platform
