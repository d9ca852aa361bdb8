#pragma once
// A large reply's text in a sealed memory file, for the page's web-process extension: written on
// the thread that made the reply, straight from its body, so the main loop only sends it.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vesk::platform::gtk {

class ReplyFile {
 public:
  // `head`, the body in ASCII (`util::write_json_ascii`), '}' and a final NUL, in a memory file
  // sealed against growing, shrinking and further writes. The body is wiped once written; when no
  // file can be made it is left as it was and the answer is null.
  static std::unique_ptr<ReplyFile> write(std::string_view head, std::string& body);

  ReplyFile(const ReplyFile&) = delete;
  ReplyFile& operator=(const ReplyFile&) = delete;
  // Wiped through our own mapping, which the seals leave writable.
  ~ReplyFile();

  int fd() const { return fd_; }
  // The text and its final NUL.
  std::string_view bytes() const { return {static_cast<const char*>(map_), size_}; }

 private:
  ReplyFile(int fd, void* map, std::size_t size) : fd_(fd), map_(map), size_(size) {}
  int fd_;
  void* map_;
  std::size_t size_;
};

}  // namespace vesk::platform::gtk
