#pragma once
// Byte and text buffers that overwrite their contents with zeros when dropped; small byte
// buffers (keys) live in key pages (key_pages.hpp).
// Keys, derived keys, passwords and opened secrets live in these.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/key_pages.hpp"

namespace vesk::util {

// Initialises libsodium once; safe to call from any thread.
void ensure_sodium();

void wipe(void* data, std::size_t size);

class SecureBytes {
 public:
  SecureBytes() = default;
  explicit SecureBytes(std::size_t size) : bytes_(size) {}
  SecureBytes(const std::uint8_t* data, std::size_t size) : bytes_(data, data + size) {}
  explicit SecureBytes(std::span<const std::uint8_t> data) : bytes_(data.begin(), data.end()) {}
  SecureBytes(const SecureBytes& other) : bytes_(other.bytes_) {}
  SecureBytes(SecureBytes&& other) noexcept : bytes_(std::move(other.bytes_)) { other.bytes_.clear(); }
  SecureBytes& operator=(const SecureBytes& other);
  SecureBytes& operator=(SecureBytes&& other) noexcept;
  ~SecureBytes() { clear(); }

  void clear();
  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  std::span<const std::uint8_t> span() const { return {bytes_.data(), bytes_.size()}; }
  std::span<std::uint8_t> span() { return {bytes_.data(), bytes_.size()}; }
  bool operator==(const SecureBytes& other) const;

 private:
  std::vector<std::uint8_t, KeyAllocator<std::uint8_t>> bytes_;  // keys in key pages
};

// A text that is wiped when dropped (received passwords, PINs, opened plaintexts).
class SecureString {
 public:
  SecureString() = default;
  explicit SecureString(std::string text) : text_(std::move(text)) {}
  SecureString(const SecureString& other) : text_(other.text_) {}
  SecureString(SecureString&& other) noexcept : text_(std::move(other.text_)) { other.text_.clear(); }
  SecureString& operator=(const SecureString& other);
  SecureString& operator=(SecureString&& other) noexcept;
  ~SecureString() { clear(); }

  void clear();
  const std::string& str() const { return text_; }
  std::string_view view() const { return text_; }
  bool empty() const { return text_.empty(); }
  std::size_t size() const { return text_.size(); }

 private:
  std::string text_;
};

// Wipes a std::string in place (including spare capacity) and empties it.
void wipe_string(std::string& text);

}  // namespace vesk::util
