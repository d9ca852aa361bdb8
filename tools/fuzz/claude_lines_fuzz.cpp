// A Claude Code transcript as it lies in the user's folder: every line through the line parser and
// its summaries, and the whole file through the summary scan and the transcript reader.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "agents/claude_line.hpp"
#include "agents/claude_scanner.hpp"
#include "agents/claude_transcript.hpp"
#include "session_file.hpp"
#include "util/unicode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk::agents;
  static ClaudeLineParser parser;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (auto line = parser.parse(text.substr(start, end - start))) {
      (void)claude_user_text(*line);
      for (std::size_t i = 0; i < line->parts.size(); ++i) {
        const std::string summary = tool_summary(*line, i);
        if (vesk::util::to_valid_utf8(summary) != summary) __builtin_trap();  // the page gets valid UTF-8 only
      }
    }
    start = end + 1;
  }
  const std::string& path = vesk::fuzz::session_file(data, size);
  FileMeta meta;
  meta.is_file = true;
  meta.size = size;
  (void)read_claude_summary(path, meta);
  (void)read_claude_transcript(path, 20);
  return 0;
}
