#pragma once
// Fresh bytes from the operating system's random source (getrandom). The library aborts rather
// than hand out bytes that are not random, so this cannot fail.

#include <cstddef>

#include "util/secure_bytes.hpp"

namespace vesk::lockbox {

util::SecureBytes random_bytes(std::size_t count);

}  // namespace vesk::lockbox
