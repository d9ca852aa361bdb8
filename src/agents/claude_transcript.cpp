/*
 * Turns a Claude session file into transcript entries, holding no more than the newest `limit` of
 * them in memory. The path is checked first, either as it is written or after links are resolved,
 * and just a path that passes is opened. Each line then goes through the parser to add_entries,
 * which may push no entry, one, or several for an assistant message with many parts. The tail
 * drops old entries as new ones arrive, and what remains is moved into the result.
 */
#include "agents/claude_transcript.hpp"

#include <sys/stat.h>

#include <deque>

#include "agents/claude_home.hpp"
#include "agents/claude_line.hpp"
#include "agents/session_fs.hpp"
#include "agents/session_text.hpp"
#include "core/file_system.hpp"
#include "util/line_reader.hpp"
#include "util/path.hpp"
#include "util/unicode.hpp"

namespace vesk::agents {

namespace {

constexpr std::size_t kReadBuffer = 256 * 1024;

// Compares text alone, so both paths must be in the same form. The slash after the folder keeps
// "/a/bc/f" out of "/a/b", and the size test refuses the folder itself, with or without a final
// slash. "/" needs its own case because it already ends in the slash looked for.
bool inside(const std::string& file, const std::string& folder) {
  if (folder == "/") return file.size() > 1 && file[0] == '/';
  return file.size() > folder.size() + 1 && file.compare(0, folder.size(), folder) == 0 && file[folder.size()] == '/';
}

// Keeps only the newest `limit` entries while counting all of them.
struct Tail {
  std::size_t limit;
  std::deque<core::TranscriptEntry> entries;
  std::uint64_t total = 0;
  void push(core::TranscriptEntry e) {
    ++total;
    // Without this return a limit of 0 would equal the size of the empty deque, and pop_front on
    // an empty deque is undefined.
    if (limit == 0) return;
    if (entries.size() == limit) entries.pop_front();
    entries.push_back(std::move(e));
  }
};

void add_entries(const ClaudeLine& line, Tail& tail) {
  std::optional<std::int64_t> at;
  if (line.timestamp) at = parse_timestamp_ms(std::string_view(*line.timestamp));
  if (line.type == "user") {
    if (auto text = claude_user_text(line)) tail.push({"user", truncate_chars_ellipsis(*text, 8000), std::nullopt, at});
  } else if (line.type == "assistant") {
    if (line.is_sidechain || !line.message_is_object || line.content != ClaudeLine::Content::Array) return;
    // The index is kept because tool_summary looks the part up again by its position.
    for (std::size_t i = 0; i < line.parts.size(); ++i) {
      const ContentPart& part = line.parts[i];
      if (!part.is_object || !part.type) continue;
      if (*part.type == "text") {
        const std::string t = trim_white(part.text.value_or(""));
        if (!t.empty()) tail.push({"assistant", truncate_chars_ellipsis(t, 8000), std::nullopt, at});
      } else if (*part.type == "tool_use") {
        tail.push({"tool", tool_summary(line, i), part.name.value_or("Tool"), at});
      }
    }
  } else if (line.type == "summary") {
    // A summary is passed on whole, neither trimmed nor cut.
    if (line.summary) tail.push({"summary", *line.summary, std::nullopt, at});
  }
}

}  // namespace

std::string tool_summary(const ClaudeLine& line, std::size_t part_index) {
  // part_index must be below parts.size(); it is not checked here.
  const ToolInput& in = line.parts[part_index].input;
  if (in.is_object && in.key_text) return truncate_chars_ellipsis(util::newlines_to_spaces(*in.key_text), 180);
  if (in.is_object && in.todos) return std::to_string(*in.todos) + " to-dos";
  return {};
}

Result<core::Transcript> read_claude_transcript(const std::string& path, std::size_t limit) {
  const auto projects = claude_projects_dir();
  if (!projects) return fail_message("Claude's folder wasn't found.");
  // The path as listed (below the projects folder's own text, no "." or ".." parts, the file itself
  // no link) is checked before any link is resolved, so a linked projects folder or project folder
  // opens; otherwise the resolved file must lie in the resolved projects folder.
  const std::string_view root_text = util::strip_trailing_slashes(*projects);
  struct stat own {};
  // lstat doesn't follow a link in the last component, so a file that is itself a link fails
  // S_ISREG and goes on to the resolved check.
  const bool listed = !path.empty() && path[0] == '/' && !util::has_traversal(path) && !util::holds_nul(path) &&
                      inside(path, std::string(root_text)) && is_claude_session_file(path) &&
                      ::lstat(path.c_str(), &own) == 0 && S_ISREG(own.st_mode);
  std::string open_path = path;
  if (!listed) {
    auto root = core::canonical_path(*projects);
    if (!root) return fail(root.error());
    auto file = core::canonical_path(path);
    if (!file) return fail(file.error());
    // The name is checked again on the resolved path, since a link can have a session file's name
    // and its target another.
    if (!inside(*file, *root) || !is_claude_session_file(*file))
      return fail_message("That isn't a Claude session file.");
    open_path = std::move(*file);
  }
  auto reader = open_lines(open_path, kReadBuffer);
  if (!reader) return fail(reader.error());

  ClaudeLineParser parser;
  Tail tail{limit, {}, 0};
  while (auto raw = util::next_line(**reader)) {
    const std::string_view line = trim_ascii_ws(*raw);
    if (line.empty()) continue;
    // Counted from the trimmed start to the end of the raw line, plus the reader's padding: a raw
    // line of 100 bytes with 2 leading blanks leaves 98 and the padding.
    const std::size_t readable =
        static_cast<std::size_t>(raw->data() + raw->size() - line.data()) + util::LineReader::kTailPadding;
    if (auto parsed = parser.parse(line, readable); parsed && parsed->is_object) add_entries(*parsed, tail);
  }
  core::Transcript out;
  out.entries.assign(std::make_move_iterator(tail.entries.begin()), std::make_move_iterator(tail.entries.end()));
  out.total = tail.total;
  return out;
}

}  // namespace vesk::agents
