#pragma once
// A large reply's text in a sealed memory file, for the page's web-process extension: written on
// the thread that made the reply, straight from its body, so the main loop only sends it.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "util/text_pieces.hpp"

namespace vesk::platform::gtk {

class ReplyFile {
 public:
  // `head`, the body in ASCII (`util::write_json_ascii`), '}' and a final NUL, in a memory file
  // sealed against growing, shrinking and further writes. The body is wiped once written; when no
  // file can be made it is left as it was and the answer is null.
  static std::unique_ptr<ReplyFile> write(std::string_view head, std::string& body);
  // The same of a body in pieces, written into the file from where they lie; dropping them is
  // their owner's (they wipe themselves if they must).
  static std::unique_ptr<ReplyFile> write(std::string_view head, const util::TextPieces& body);

  ReplyFile(const ReplyFile&) = delete;
  ReplyFile& operator=(const ReplyFile&) = delete;
  // Wiped through our own mapping, which the seals leave writable.
  ~ReplyFile();

  int fd() const { return fd_; }

  // The text and its final NUL.
  std::string_view bytes() const { return {static_cast<const char*>(map_), size_}; }

 private:
  // The file of a reply whose body `put` writes at the file's end.
  static std::unique_ptr<ReplyFile> make(std::string_view head, const std::function<bool(int fd)>& put);
  ReplyFile(int fd, void* map, std::size_t size) : fd_(fd), map_(map), size_(size) {}
  int fd_;
  void* map_;
  std::size_t size_;
};

}  // namespace vesk::platform::gtk
