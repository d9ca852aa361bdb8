#pragma once
// The tray icon with its menu. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace vesk::platform {

struct TrayMenuItem {
  std::string id;     // empty for a separator
  std::string text;
  bool enabled = true;
  std::vector<TrayMenuItem> children;  // non-empty: a submenu
  bool separator() const { return id.empty() && text.empty() && children.empty(); }
};

enum class TrayClick { Left, Right, Double, Middle };

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;

  virtual PStatus create_tray(const std::string& id, const std::string& tooltip,
                              const std::vector<TrayMenuItem>& menu) = 0;
  // Replaces the whole menu of the icon `id`.
  virtual PStatus set_tray_menu(const std::string& id, const std::vector<TrayMenuItem>& menu) = 0;
  virtual void set_tray_handlers(std::function<void(const std::string& item_id)> on_menu,
                                 std::function<void(TrayClick click)> on_icon) = 0;
};

}  // namespace vesk::platform
