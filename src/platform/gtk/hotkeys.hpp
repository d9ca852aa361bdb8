#pragma once
// Global shortcuts as X11 key grabs on the root window, with the NumLock and CapsLock variants
// so a lit lock key doesn't hide the press. Ids come from the shared accelerator parser. A grab
// holds a key position: when the keyboard layout changes, the keys are grabbed again where the
// shortcut's letters now are.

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
  // From the keymap's "keys-changed" signal: moves every grab to its key's new position.
  void regrab();

 private:
  struct Grab {
    unsigned keycode;
    unsigned modifiers;
    Accelerator accelerator;
  };
  std::function<void(std::uint32_t, bool, std::uint32_t)> on_key_;
  std::map<std::uint32_t, Grab> grabs_;
  unsigned long keys_changed_ = 0;
};

}  // namespace vesk::platform::gtk
