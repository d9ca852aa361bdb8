#pragma once
// Large replies wait here until the page fetches them from our scheme: each under a random
// one-time token, for the one window it answers; wiped when taken, dropped or replaced.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vesk::platform::gtk {

// A reply's text on the heap, wiped when deleted (a large reply may hold secrets).
struct HeldText {
  std::string text;
  explicit HeldText(std::string t) : text(std::move(t)) {}
  HeldText(const HeldText&) = delete;
  HeldText& operator=(const HeldText&) = delete;
  ~HeldText();
};

// 32 hex digits from the system's random source.
std::string random_token();

class HeldReplies {
 public:
  // At most this many wait at once; holding one more drops the oldest.
  static constexpr std::size_t kMaxHeld = 16;

  // Keeps `text` for `label`; returns its token (a `random_token`).
  std::string hold(std::string label, std::string text);
  // The text, once: only for the window it was held for; null otherwise (and for a second take).
  std::unique_ptr<HeldText> take(std::string_view label, std::string_view token);
  // Drops an unfetched reply (its page went away); false when already taken.
  bool drop(std::string_view token);
  std::size_t size() const { return held_.size(); }

 private:
  struct Entry {
    std::string label;
    std::unique_ptr<HeldText> text;
    std::size_t order;
  };
  std::map<std::string, Entry, std::less<>> held_;
  std::size_t next_order_ = 0;
};

}  // namespace vesk::platform::gtk
