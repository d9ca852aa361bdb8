#pragma once
// A long text held as pieces of a few large buffers, in order: a list written row by row is
// written out from here, a piece at a time, instead of first being copied into one string.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::util {

class TextPieces {
 public:
  TextPieces() = default;
  // `pieces` lie in `buffers` or in static storage. `wipe`: the buffers are wiped when dropped.
  TextPieces(std::vector<std::string> buffers, std::vector<std::string_view> pieces, bool wipe);
  TextPieces(TextPieces&& other) noexcept;
  TextPieces& operator=(TextPieces&& other) noexcept;
  TextPieces(const TextPieces&) = delete;
  TextPieces& operator=(const TextPieces&) = delete;
  ~TextPieces() { clear(); }

  const std::vector<std::string_view>& pieces() const { return pieces_; }
  std::size_t size() const { return size_; }
  // The whole text as one string of its exact length; each buffer goes once its last piece is
  // copied, so a long text is not in memory three times.
  std::string join() &&;
  void clear();

 private:
  std::vector<std::string> buffers_;
  std::vector<std::string_view> pieces_;
  std::size_t size_ = 0;
  bool wipe_ = false;
};

}  // namespace vesk::util
