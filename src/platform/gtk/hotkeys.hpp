#pragma once
// Global shortcuts as X11 key grabs on the root window, with the NumLock and CapsLock variants
// so a lit lock key doesn't hide the press. Ids come from the shared accelerator parser.

#include <cstdint>
#include <functional>
#include <map>

#include "platform/accelerator.hpp"
#include "platform/result.hpp"

namespace vesk::platform::gtk {

class Hotkeys {
 public:
  // `on_key` gets the X server time of the key event, which a window shown in answer needs.
  explicit Hotkeys(std::function<void(std::uint32_t id, bool pressed, std::uint32_t time)> on_key);
  ~Hotkeys();
  Hotkeys(const Hotkeys&) = delete;
  Hotkeys& operator=(const Hotkeys&) = delete;

  // Main thread. Fails with a reason when the key has no code here or another program holds it.
  PStatus grab(const Accelerator& accelerator);
  void ungrab_all();
  // From the GDK event filter.
  bool handle(int type, unsigned keycode, unsigned state, std::uint32_t time);

 private:
  struct Grab {
    unsigned keycode;
    unsigned modifiers;
  };
  std::function<void(std::uint32_t, bool, std::uint32_t)> on_key_;
  std::map<std::uint32_t, Grab> grabs_;
};

}  // namespace vesk::platform::gtk
