/*
 * Keeps a long text as views into buffers it owns, and gives it back piece by piece or as one
 * string. The buffers, the views and the running size change together: construction sums the
 * pieces, a move empties its source, and clear() resets all three after the optional wipe. join()
 * uses the object up: it first finds the buffer behind each view, then copies in order and drops a
 * buffer as soon as no later piece needs it.
 */
#include "util/text_pieces.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "util/huge_pages.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::util {

TextPieces::TextPieces(std::vector<std::string> buffers, std::vector<std::string_view> pieces, bool wipe)
    : buffers_(std::move(buffers)), pieces_(std::move(pieces)), wipe_(wipe) {
  for (const auto piece : pieces_) size_ += piece.size();
}

// A moved vector keeps its elements where they are, so the views stay valid.
TextPieces::TextPieces(TextPieces&& other) noexcept
    : buffers_(std::move(other.buffers_)), pieces_(std::move(other.pieces_)), size_(other.size_), wipe_(other.wipe_) {
  other.buffers_.clear();
  other.pieces_.clear();
  other.size_ = 0;
}

TextPieces& TextPieces::operator=(TextPieces&& other) noexcept {
  if (this != &other) {
    // Runs first, so the old buffers are wiped under this object's own wipe_ before the flag is
    // replaced.
    clear();
    buffers_ = std::move(other.buffers_);
    pieces_ = std::move(other.pieces_);
    size_ = std::exchange(other.size_, 0);
    wipe_ = other.wipe_;
    other.buffers_.clear();
    other.pieces_.clear();
  }
  return *this;
}

std::string TextPieces::join() && {
  // Which buffer each piece lies in (none for a static one), and each buffer's last piece.
  const auto address = [](const char* p) { return reinterpret_cast<std::uintptr_t>(p); };
  std::vector<std::pair<std::uintptr_t, std::size_t>> starts;
  for (std::size_t b = 0; b < buffers_.size(); ++b) starts.emplace_back(address(buffers_[b].data()), b);
  std::sort(starts.begin(), starts.end());
  // Both start at an index out of range that means none: a static piece keeps owner ==
  // buffers_.size(), and a buffer without pieces keeps last == pieces_.size() and is left to
  // clear().
  std::vector<std::size_t> owner(pieces_.size(), buffers_.size()), last(buffers_.size(), pieces_.size());
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const std::uintptr_t at = address(pieces_[i].data());
    // buffers_.size() is above every real index, so a piece that starts at a buffer's first byte
    // still sorts after that buffer and prev(it) finds it.
    auto it = std::upper_bound(starts.begin(), starts.end(), std::make_pair(at, buffers_.size()));
    if (it == starts.begin()) continue;
    const std::size_t b = std::prev(it)->second;
    if (at < address(buffers_[b].data()) + buffers_[b].size()) {
      owner[i] = b;
      last[b] = i;
    }
  }
  std::string out;
  out.reserve(size_);
  prefer_huge_pages(out.data(), out.capacity());
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    out.append(pieces_[i]);
    if (const std::size_t b = owner[i]; b < buffers_.size() && last[b] == i) {
      if (wipe_) wipe_string(buffers_[b]);
      std::string().swap(buffers_[b]);
    }
  }
  clear();
  return out;
}

void TextPieces::clear() {
  if (wipe_)
    for (auto& buffer : buffers_) wipe_string(buffer);
  buffers_.clear();
  pieces_.clear();
  size_ = 0;
}

}  // namespace vesk::util
