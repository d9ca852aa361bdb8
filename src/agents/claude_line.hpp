#pragma once
// One Claude Code transcript line, parsed once into the few fields the readers use.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::agents {

// The part of a tool call's "input" that its one-line summary needs.
struct ToolInput {
  bool is_object = false;
  // The first string among the summary keys, by key priority (not position).
  std::optional<std::string> key_text;
  std::optional<std::size_t> todos;  // element count of a "todos" array
};

struct ContentPart {
  std::optional<std::string> type;  // when "type" is a string
  std::optional<std::string> text;  // when "text" is a string
  std::optional<std::string> name;  // when "name" is a string
  ToolInput input;
  bool is_object = false;
};

struct ClaudeLine {
  bool is_object = false;
  std::string type;  // empty unless "type" is a string
  std::optional<std::string> timestamp;
  std::optional<std::string> cwd;
  std::optional<std::string> git_branch;
  std::optional<std::string> summary;
  std::optional<std::string> custom_title;
  bool is_meta = false;  // each true only for the boolean true
  bool is_sidechain = false;
  bool is_compact_summary = false;
  bool message_is_object = false;
  enum class Content { Other, String, Array } content = Content::Other;
  std::string content_string;
  std::vector<ContentPart> parts;
};

// The fields of a line that a session summary reads (those of `ClaudeLine` but a tool call's name
// and input), as views into the parser's document: valid until the parser's next parse. For the
// scanner, which parses many lines and keeps little of each.
struct ClaudeLineView {
  struct Part {
    std::optional<std::string_view> type;
    std::optional<std::string_view> text;
    bool is_object = false;
  };
  bool is_object = false;
  std::string_view type;
  std::optional<std::string_view> timestamp;
  std::optional<std::string_view> cwd;
  std::optional<std::string_view> git_branch;
  std::optional<std::string_view> summary;
  std::optional<std::string_view> custom_title;
  bool is_meta = false;
  bool is_sidechain = false;
  bool is_compact_summary = false;
  bool message_is_object = false;
  ClaudeLine::Content content = ClaudeLine::Content::Other;
  std::string_view content_string;
  std::vector<Part> parts;
};

// Reuses one parser across lines; not shared between threads.
class ClaudeLineParser {
 public:
  ClaudeLineParser();
  ~ClaudeLineParser();
  ClaudeLineParser(ClaudeLineParser&&) noexcept;

  // Parses one trimmed line. `readable` is how many bytes may be read from `line.data()` (at least
  // line.size() + 64 lets the parser work in place; less makes it copy). Nothing when the line is
  // not valid JSON.
  [[nodiscard]] std::optional<ClaudeLine> parse(std::string_view line, std::size_t readable = 0);
  // The same as views, kept by the parser until its next parse (nullptr when the line is not
  // valid JSON). Call `trim` once done with a file: a parser kept per thread must not hold on to
  // the buffers a huge line made it grow.
  [[nodiscard]] const ClaudeLineView* parse_view(std::string_view line, std::size_t readable = 0);
  void trim();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The text the user typed on a line, or nothing (meta, side-chain and compact-summary lines, tool
// results, command output and injected notices).
std::optional<std::string> claude_user_text(const ClaudeLine& line);

// The same as a view into the line, or into `buffers` when the text had to be put together.
struct UserTextBuffers {
  std::string joined;
  std::string command;
};
std::optional<std::string_view> claude_user_text(const ClaudeLineView& line, UserTextBuffers& buffers);

// The part between the first `open` and the next `close`, trimmed; nothing when either is missing.
std::optional<std::string> text_between(std::string_view text, std::string_view open, std::string_view close);

}  // namespace vesk::agents
