#pragma once
// The tray icon through AppIndicator. It has no click events of its own: any click opens the
// menu, which starts with "Open Vesk".

#include <functional>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "platform/tray_icon.hpp"

namespace vesk::platform::gtk {

class Tray {
 public:
  Tray(const std::string& id, const std::string& tooltip, std::function<void(const std::string&)> on_item);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;
  const std::string& id() const { return id_; }
  // Main thread. Replaces the whole menu.
  PStatus set_menu(const std::vector<TrayMenuItem>& menu);

 private:
  std::string id_;
  std::function<void(const std::string&)> on_item_;
  void* indicator_ = nullptr;  // AppIndicator*
};

}  // namespace vesk::platform::gtk
