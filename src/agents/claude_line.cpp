/*
 * Turns one transcript line into a small set of fields and picks the typed text out of them.
 * simdjson parses the line into a document owned by the parser, and the template readers copy its
 * members into a `ClaudeLine` or point a `ClaudeLineView` at them. `claude_user_text` then works
 * on either form through one shared template, so both give the same answer. Views depend on the
 * parser's memory, which the next parse or a `trim` may replace.
 */
#include "agents/claude_line.hpp"

#include <simdjson.h>

#include <array>
#include <type_traits>

#include "agents/session_text.hpp"
#include "util/unicode.hpp"

namespace vesk::agents {

namespace dom = simdjson::dom;

// Tool-input keys in the order a summary prefers them.
static constexpr std::array<std::string_view, 10> kSummaryKeys = {
    "command", "file_path", "notebook_path", "path", "pattern", "url", "query", "skill", "description", "prompt"};

// Up to this capacity the buffers are kept for the next line; above it `trim` frees them.
constexpr std::size_t kKeepCapacity = 1024 * 1024;

// A full parse: a line is taken only when the whole of it is valid JSON, values no reader looks at
// included.
struct ClaudeLineParser::Impl {
  // Owns the document and the unescaped strings that `view` points into, so the two have to be
  // reset together.
  dom::parser parser;
  std::string scratch;
  ClaudeLineView view;
};

ClaudeLineParser::ClaudeLineParser() : impl_(std::make_unique<Impl>()) {}
ClaudeLineParser::~ClaudeLineParser() = default;
// Moving takes the `Impl` away, so a moved-from parser can no longer parse or trim.
ClaudeLineParser::ClaudeLineParser(ClaudeLineParser&&) noexcept = default;

namespace {

// Members are visited in order, so a duplicate key replaces what an earlier one gave. The readers
// below fill a `ClaudeLine` or a `ClaudeLineView` (`Text` a string or a view) by the same rules.
template <class Text>
void string_or_none(dom::element value, std::optional<Text>& out) {
  std::string_view s;
  // `get` returns an error code, so true means "not a string". Clearing `out` then matters for
  // repeated keys: "x" followed by 7 ends with no value.
  if (value.get_string().get(s)) {
    out.reset();
  } else {
    out = Text(s);
  }
}

// A value of another type gives false even after an earlier true: "isMeta" given as true and then
// as 1 ends false.
void true_or_false(dom::element value, bool& out) {
  bool b = false;
  out = !value.get_bool().get(b) && b;
}

std::size_t element_count(dom::array array) {
  std::size_t n = array.size();
  // 0xFFFFFF itself can stand for a longer array, so only smaller sizes are taken as exact.
  if (n < 0xFFFFFF) return n;
  n = 0;  // size() saturates; count the long ones
  for ([[maybe_unused]] dom::element e : array) ++n;
  return n;
}

// Starts from an empty `ToolInput`, so a repeated "input" leaves nothing of the earlier one, even
// when the later value is not an object.
void read_input(dom::element value, ToolInput& in) {
  in = ToolInput{};
  dom::object obj;
  if (value.get_object().get(obj)) return;
  in.is_object = true;
  // One slot per summary key, so position in the document does not matter:
  // {"description":"d","command":"ls"} fills slots 8 and 0, and the search from the front takes
  // "ls".
  std::array<std::optional<std::string>, kSummaryKeys.size()> found;
  for (dom::key_value_pair field : obj) {
    bool used = false;
    for (std::size_t i = 0; i < kSummaryKeys.size(); ++i) {
      if (field.key == kSummaryKeys[i]) {
        string_or_none(field.value, found[i]);
        used = true;
        break;
      }
    }
    if (!used && field.key == "todos") {
      in.todos.reset();
      dom::array todos;
      if (!field.value.get_array().get(todos)) in.todos = element_count(todos);
    }
  }
  // A preferred key whose value is not a string leaves its slot empty and the next one gets its
  // turn: {"command":5,"path":"a"} gives "a". An empty string does count as found.
  for (auto& f : found) {
    if (f) {
      in.key_text = std::move(f);
      break;
    }
  }
}

// The view's part has no `name` or `input`, so those branches are compiled for `ContentPart`
// alone. An element that is not an object keeps its place in `parts` with `is_object` false.
template <class Part>
void read_part(dom::element value, Part& part) {
  dom::object obj;
  if (value.get_object().get(obj)) return;
  part.is_object = true;
  for (dom::key_value_pair field : obj) {
    if (field.key == "type") {
      string_or_none(field.value, part.type);
    } else if (field.key == "text") {
      string_or_none(field.value, part.text);
    } else if constexpr (std::is_same_v<Part, ContentPart>) {
      if (field.key == "name")
        string_or_none(field.value, part.name);
      else if (field.key == "input")
        read_input(field.value, part.input);
    }
  }
}

template <class Line>
void read_message(dom::element value, Line& line) {
  // Reset before the type check, so that a second "message" that is no object also wipes what the
  // first one gave.
  line.message_is_object = false;
  line.content = ClaudeLine::Content::Other;
  line.content_string = {};
  line.parts.clear();
  dom::object obj;
  if (value.get_object().get(obj)) return;
  line.message_is_object = true;
  for (dom::key_value_pair field : obj) {
    if (field.key != "content") continue;
    // The same for a repeated "content": an array followed by a string must not leave the array's
    // parts behind. A number or null stays `Other`.
    line.content = ClaudeLine::Content::Other;
    line.content_string = {};
    line.parts.clear();
    std::string_view s;
    dom::array parts;
    if (!field.value.get_string().get(s)) {
      line.content = ClaudeLine::Content::String;
      line.content_string = decltype(line.content_string)(s);
    } else if (!field.value.get_array().get(parts)) {
      line.content = ClaudeLine::Content::Array;
      for (dom::element element : parts) {
        line.parts.emplace_back();
        read_part(element, line.parts.back());
      }
    }
  }
}

// Sets only the fields whose keys occur, so `line` must come in with its default values.
template <class Line>
void read_line(dom::element doc, Line& line) {
  dom::object obj;
  // Other values carry nothing any reader uses.
  if (doc.get_object().get(obj)) return;
  line.is_object = true;
  for (dom::key_value_pair field : obj) {
    const std::string_view key = field.key;
    if (key == "type") {
      // `type` is not optional, so it goes through a temporary: a value that is not a string makes
      // it empty.
      std::optional<decltype(line.type)> s;
      string_or_none(field.value, s);
      line.type = s ? std::move(*s) : decltype(line.type)();
    } else if (key == "timestamp")
      string_or_none(field.value, line.timestamp);
    else if (key == "cwd")
      string_or_none(field.value, line.cwd);
    else if (key == "gitBranch")
      string_or_none(field.value, line.git_branch);
    else if (key == "summary")
      string_or_none(field.value, line.summary);
    else if (key == "customTitle")
      string_or_none(field.value, line.custom_title);
    else if (key == "isMeta")
      true_or_false(field.value, line.is_meta);
    else if (key == "isSidechain")
      true_or_false(field.value, line.is_sidechain);
    else if (key == "isCompactSummary")
      true_or_false(field.value, line.is_compact_summary);
    else if (key == "message")
      read_message(field.value, line);
  }
}

}  // namespace

namespace {

// The line parsed in place when its padding is readable, else through `scratch`.
bool parse_document(dom::parser& parser, std::string& scratch, std::string_view line, std::size_t readable,
                    dom::element& doc) {
  const char* data = line.data();
  // simdjson may read past the end of the line by its padding. With a padding of 64, a 100-byte
  // line is parsed in place only when 164 bytes are readable.
  if (readable < line.size() + simdjson::SIMDJSON_PADDING) {
    scratch.assign(line);
    scratch.resize(line.size() + simdjson::SIMDJSON_PADDING);
    data = scratch.data();
  }
  // The false tells simdjson not to make its own padded copy, which is why the padding has to be
  // ensured above. The length passed leaves the padding out.
  return !parser.parse(data, line.size(), false).get(doc);
}

}  // namespace

std::optional<ClaudeLine> ClaudeLineParser::parse(std::string_view line, std::size_t readable) {
  std::optional<ClaudeLine> out;
  dom::element doc;
  if (parse_document(impl_->parser, impl_->scratch, line, readable, doc)) {
    ClaudeLine fields;
    read_line(doc, fields);
    out = std::move(fields);
  }
  // Comes after the fields are copied into `out`, because it may throw away the document they were
  // read from.
  trim();
  return out;
}

const ClaudeLineView* ClaudeLineParser::parse_view(std::string_view line, std::size_t readable) {
  ClaudeLineView& view = impl_->view;
  // Takes the vector out, empties the view and puts the vector back, so its memory is reused from
  // line to line. This happens before parsing, so a pointer from an earlier call sees its fields
  // cleared even when this line fails.
  auto parts = std::move(view.parts);
  parts.clear();
  view = ClaudeLineView{};
  view.parts = std::move(parts);
  dom::element doc;
  if (!parse_document(impl_->parser, impl_->scratch, line, readable, doc)) return nullptr;
  read_line(doc, view);
  return &view;
}

void ClaudeLineParser::trim() {
  // A pasted image can make one line many megabytes; a parser kept per thread must not hold on to
  // buffers of that size.
  if (impl_->parser.capacity() > kKeepCapacity) {
    // The view goes first, since replacing the parser frees the text it points into.
    impl_->view = ClaudeLineView{};
    impl_->parser = dom::parser{};
  }
  // Swapping with a temporary gives the memory back; `clear` would keep the capacity.
  if (impl_->scratch.capacity() > kKeepCapacity) std::string().swap(impl_->scratch);
}

std::optional<std::string> text_between(std::string_view text, std::string_view open, std::string_view close) {
  const auto a = text.find(open);
  if (a == std::string_view::npos) return std::nullopt;
  // `close` is looked for only behind `open`, so one that stands earlier is ignored.
  const auto rest = text.substr(a + open.size());
  const auto b = rest.find(close);
  if (b == std::string_view::npos) return std::nullopt;
  return trim_white(rest.substr(0, b));
}

// Tested against the start of the trimmed text only; the same words further in do not refuse it.
static constexpr std::array<std::string_view, 9> kRefusedPrefixes = {
    "<local-command-stdout>", "<local-command-stderr>", "<command-message>",
    "<system-reminder>",      "<bash-input>",           "<bash-stdout>",
    "<bash-stderr>",          "Caveat:",                "[Request interrupted"};

namespace {

// Both forms of a line by the same rules: a view into the line, or into `buffers`.
template <class Line>
std::optional<std::string_view> user_text_of(const Line& line, UserTextBuffers& buffers) {
  if (!line.is_object) return std::nullopt;
  if (line.is_meta || line.is_sidechain || line.is_compact_summary) return std::nullopt;
  if (!line.message_is_object) return std::nullopt;
  std::string_view raw;
  if (line.content == ClaudeLine::Content::String) {
    raw = line.content_string;
  } else if (line.content == ClaudeLine::Content::Array) {
    // The text parts joined by line feeds; one alone is taken as it is.
    std::size_t texts = 0;
    for (const auto& part : line.parts) {
      if (!part.is_object) continue;
      // One tool result refuses the whole line, including text parts already collected.
      if (part.type && std::string_view(*part.type) == "tool_result") return std::nullopt;
      if (part.type && std::string_view(*part.type) == "text" && part.text) {
        const std::string_view text = *part.text;
        if (texts == 0) {
          raw = text;
        } else {
          // The first text is copied only when a second one turns up. `assign` also drops what an
          // earlier call left in the reused buffer.
          if (texts == 1) buffers.joined.assign(raw);
          buffers.joined.push_back('\n');
          buffers.joined.append(text);
        }
        ++texts;
      }
    }
    if (texts == 0) return std::nullopt;
    if (texts > 1) raw = buffers.joined;
  } else {
    return std::nullopt;
  }
  const std::string_view text = trim_white_view(raw);
  if (text.empty()) return std::nullopt;
  // Comes before the refused prefixes, so a text that begins with "<command-message>" but also
  // holds "<command-name>" still yields its command.
  if (text.find("<command-name>") != std::string_view::npos) {
    const std::string name = text_between(text, "<command-name>", "</command-name>").value_or("");
    const std::string args = text_between(text, "<command-args>", "</command-args>").value_or("");
    // Trimming removes the space left when name or arguments are missing: "/review" with no
    // arguments stays "/review".
    buffers.command = trim_white(name + " " + args);
    if (buffers.command.empty()) return std::nullopt;
    return std::string_view(buffers.command);
  }
  for (const auto prefix : kRefusedPrefixes) {
    if (text.starts_with(prefix)) return std::nullopt;
  }
  return text;
}

}  // namespace

std::optional<std::string> claude_user_text(const ClaudeLine& line) {
  UserTextBuffers buffers;
  const auto text = user_text_of(line, buffers);
  if (!text) return std::nullopt;
  // The view may point into the local `buffers`, so it is copied before they go.
  return std::string(*text);
}

std::optional<std::string_view> claude_user_text(const ClaudeLineView& line, UserTextBuffers& buffers) {
  return user_text_of(line, buffers);
}

}  // namespace vesk::agents
