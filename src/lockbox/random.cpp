/*
 * Fills a self-wiping buffer with random bytes from libsodium, which is initialised first.
 */
#include "lockbox/random.hpp"

#include <sodium.h>

namespace vesk::lockbox {

util::SecureBytes random_bytes(std::size_t count) {
  util::ensure_sodium();
  util::SecureBytes out(count);
  randombytes_buf(out.data(), out.size());
  return out;
}

}  // namespace vesk::lockbox
