#pragma once
// Global shortcuts: an accelerator parsed into an id, registered by id, one handler for all.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/result.hpp"

namespace vesk::platform {

class Shortcuts {
 public:
  virtual ~Shortcuts() = default;

  // Fails with the parser's reason when `accelerator` names no key.
  virtual PResult<std::uint32_t> parse_shortcut(const std::string& accelerator) = 0;
  // Fails with a reason when the key has no code here or another program holds it.
  virtual PStatus register_shortcut(std::uint32_t id) = 0;
  virtual PStatus unregister_all_shortcuts() = 0;
  virtual void set_shortcut_handler(std::function<void(std::uint32_t id, bool pressed)> handler) = 0;
};

}  // namespace vesk::platform
