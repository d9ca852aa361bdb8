/*
 * Keeps each reply text in a map under a random token until take() hands it to its window, or
 * until drop() or a full map deletes it; hold() numbers the entries so that the oldest can be
 * found.
 */
#include "platform/gtk/held_replies.hpp"

#include <algorithm>

#include "util/random.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::platform::gtk {

HeldText::~HeldText() { util::wipe(text.data(), text.size()); }

std::string random_token() {
  static constexpr char kHex[] = "0123456789abcdef";
  const util::SecureBytes random = util::random_bytes(16);
  std::string token;
  for (std::size_t i = 0; i < random.size(); ++i) {
    // The high four bits come first: byte 0x3f gives "3f", and 16 bytes give 32 digits.
    token += kHex[random.data()[i] >> 4];
    token += kHex[random.data()[i] & 15];
  }
  return token;
}

std::string HeldReplies::hold(std::string label, std::string text) {
  if (held_.size() >= kMaxHeld) {
    // next_order_ goes up with each hold, so the smallest order has waited longest.
    auto oldest = std::min_element(held_.begin(), held_.end(),
                                   [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
    held_.erase(oldest);
  }
  std::string token = random_token();
  held_[token] = Entry{std::move(label), std::make_unique<HeldText>(std::move(text)), next_order_++};
  return token;
}

std::unique_ptr<HeldText> HeldReplies::take(std::string_view label, std::string_view token) {
  auto it = held_.find(token);
  // A wrong label leaves the entry in place, so the right window can still take it.
  if (it == held_.end() || it->second.label != label) return nullptr;
  auto text = std::move(it->second.text);
  held_.erase(it);
  return text;
}

bool HeldReplies::drop(std::string_view token) {
  auto it = held_.find(token);
  if (it == held_.end()) return false;
  held_.erase(it);
  return true;
}

}  // namespace vesk::platform::gtk
