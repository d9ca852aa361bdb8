/*
 * Zeroes memory before letting go of it, using sodium_memzero because the compiler may drop a
 * plain memset on a dying buffer. Both classes clear through wipe. Their assignments clear the old
 * contents first, as the container could otherwise free its buffer unwiped.
 */
#include "util/secure_bytes.hpp"

#include <sodium.h>

namespace vesk::util {

void ensure_sodium() {
  static const int ready = sodium_init();
  (void)ready;
}

void wipe(void* data, std::size_t size) {
  if (data != nullptr && size > 0) sodium_memzero(data, size);
}

void wipe_string(std::string& text) {
  // Wipe the whole buffer: a shorter text may sit in a longer allocation.
  text.resize(text.capacity());
  wipe(text.data(), text.size());
  text.clear();
}

void SecureBytes::clear() {
  wipe(bytes_.data(), bytes_.size());
  bytes_.clear();
}

SecureBytes& SecureBytes::operator=(const SecureBytes& other) {
  // Without this check, assigning an object to itself would wipe the bytes it is about to copy.
  if (this != &other) {
    clear();
    bytes_ = other.bytes_;
  }
  return *this;
}

SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept {
  if (this != &other) {
    clear();
    bytes_ = std::move(other.bytes_);
    other.bytes_.clear();
  }
  return *this;
}

bool SecureBytes::operator==(const SecureBytes& other) const {
  // Sizes must match first, as sodium_memcmp reads the same count from both; its time doesn't
  // depend on where they differ.
  return bytes_.size() == other.bytes_.size() &&
         (bytes_.empty() || sodium_memcmp(bytes_.data(), other.bytes_.data(), bytes_.size()) == 0);
}

void SecureString::clear() { wipe_string(text_); }

SecureString& SecureString::operator=(const SecureString& other) {
  if (this != &other) {
    clear();
    text_ = other.text_;
  }
  return *this;
}

SecureString& SecureString::operator=(SecureString&& other) noexcept {
  if (this != &other) {
    clear();
    text_ = std::move(other.text_);
    other.text_.clear();
  }
  return *this;
}

}  // namespace vesk::util
