#pragma once
// Plain-text clipboard. `secret` asks clipboard managers and history to keep the text out.

#include <string>

#include "platform/result.hpp"

namespace vesk::platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual PStatus write_text(const std::string& text, bool secret) = 0;
  // The text held, which ends at its first zero character whatever was written.
  virtual PResult<std::string> read_text() = 0;
  virtual PStatus clear() = 0;
};

}  // namespace vesk::platform
