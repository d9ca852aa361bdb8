#pragma once
// The platform reports failures as the operating system's or framework's own reason text.

#include <expected>
#include <string>

namespace vesk::platform {

template <class T>
using PResult = std::expected<T, std::string>;
using PStatus = std::expected<void, std::string>;

}  // namespace vesk::platform
