/*
 * Reads a transcript line by line and gathers what was typed by the user and written by the
 * assistant. Lines that do not parse, sidechain replies and non-text parts are skipped, so a
 * damaged line costs only its own words.
 */
#include "search/claude_session_text.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "agents/claude_line.hpp"
#include "util/line_reader.hpp"
#include "util/unicode.hpp"

namespace vesk::search {
namespace {

constexpr std::size_t kMaxText = 32768;

std::string_view trim_ascii(std::string_view s) {
  const char* ws = " \t\n\f\r";
  const auto first = s.find_first_not_of(ws);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

}  // namespace

std::string claude_session_text(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  util::LineReader reader(fd, 65536);  // owns and closes the descriptor
  agents::ClaudeLineParser parser;
  std::string text;
  while (auto raw = util::next_line(reader)) {
    // Stops at 32,768 bytes or more; at 32,767 one more line is still read, and it may overshoot
    // by any amount.
    if (text.size() > kMaxText - 1) break;
    const std::string_view line = trim_ascii(*raw);
    auto parsed = parser.parse(line);
    if (!parsed || !parsed->is_object || parsed->type.empty()) continue;
    if (parsed->type == "assistant") {
      if (parsed->is_sidechain || !parsed->message_is_object || parsed->content != agents::ClaudeLine::Content::Array) continue;
      for (const auto& part : parsed->parts) {
        if (!part.is_object || part.type != "text" || !part.text) continue;
        text += util::trim(*part.text);
        text += '\n';
      }
    } else if (parsed->type == "user") {
      if (auto typed = agents::claude_user_text(*parsed)) {
        text += *typed;
        text += '\n';
      }
    }
  }
  // Cuts that overshoot at a character boundary, so the limit never leaves half a UTF-8 sequence
  // at the end.
  if (text.size() > kMaxText) text.resize(util::utf8_floor(text, kMaxText));
  return text;
}

}  // namespace vesk::search
