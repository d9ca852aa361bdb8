#pragma once
// Opens paths and addresses with their default program, and reveals files in the file manager.

#include <string>

#include "platform/result.hpp"

namespace vesk::platform {

class Opener {
 public:
  virtual ~Opener() = default;
  virtual PStatus open(const std::string& path_or_url) = 0;
  virtual PStatus reveal(const std::string& path) = 0;
};

}  // namespace vesk::platform
