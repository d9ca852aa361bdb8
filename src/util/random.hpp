#pragma once
// Fresh bytes from the operating system's random source (getrandom), and ids made of them. The library aborts rather
// than hand out bytes that are not random, so this cannot fail.

#include <cstddef>
#include <string>

#include "util/secure_bytes.hpp"

namespace vesk::util {

SecureBytes random_bytes(std::size_t count);

// 32 lower-case hex digits of a random version-4 UUID.
std::string new_id();

}  // namespace vesk::util
