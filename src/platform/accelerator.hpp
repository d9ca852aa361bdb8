#pragma once
// Accelerator texts such as "Ctrl+Alt+M" or "Ctrl+Shift+Space", shared by every backend so that
// parsing and events agree on a shortcut's id.

#include <cstdint>
#include <string>

#include "platform/result.hpp"

namespace vesk::platform {

struct Accelerator {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool super = false;
  std::string key;  // canonical key name: "A".."Z", "0".."9", "F1".."F24", "Space", "Enter", ...
  std::uint32_t id() const;
  std::string canonical() const;  // "Ctrl+Alt+M"
};

// Modifier and key names are case-insensitive; exactly one key, any number of distinct modifiers.
PResult<Accelerator> parse_accelerator(const std::string& text);

}  // namespace vesk::platform
