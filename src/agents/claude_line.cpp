#include "agents/claude_line.hpp"

#include <simdjson.h>

#include <array>

#include "agents/session_text.hpp"
#include "util/unicode.hpp"

namespace vesk::agents {

namespace od = simdjson::ondemand;

// Tool-input keys in the order a summary prefers them.
static constexpr std::array<std::string_view, 10> kSummaryKeys = {
    "command", "file_path", "notebook_path", "path", "pattern", "url", "query", "skill", "description", "prompt"};

constexpr std::size_t kKeepCapacity = 1024 * 1024;

struct ClaudeLineParser::Impl {
  od::parser parser;
  // The on-demand reader skips the values it does not read without checking them; a line is taken
  // only when the whole of it is valid JSON, which this full parser checks first.
  simdjson::dom::parser validator;
  std::string scratch;
};

ClaudeLineParser::ClaudeLineParser() : impl_(std::make_unique<Impl>()) {}
ClaudeLineParser::~ClaudeLineParser() = default;
ClaudeLineParser::ClaudeLineParser(ClaudeLineParser&&) noexcept = default;

namespace {

// Reads a value as a string when it is one. A duplicate key replaces what an earlier one gave.
template <class V>
bool string_or_none(V& value, std::optional<std::string>& out) {
  od::json_type t;
  if (value.type().get(t)) return false;
  if (t != od::json_type::string) {
    out.reset();
    return true;
  }
  std::string_view s;
  if (value.get_string().get(s)) return false;
  out = std::string(s);
  return true;
}

template <class V>
bool true_or_false(V& value, bool& out) {
  od::json_type t;
  if (value.type().get(t)) return false;
  out = false;
  if (t != od::json_type::boolean) return true;
  bool b = false;
  if (value.get_bool().get(b)) return false;
  out = b;
  return true;
}

bool read_input(od::value value, ToolInput& in) {
  in = ToolInput{};
  od::json_type t;
  if (value.type().get(t)) return false;
  if (t != od::json_type::object) return true;
  in.is_object = true;
  od::object obj;
  if (value.get_object().get(obj)) return false;
  std::array<std::optional<std::string>, kSummaryKeys.size()> found;
  for (auto field : obj) {
    std::string_view key;
    if (field.unescaped_key().get(key)) return false;
    od::value v = field.value();
    bool used = false;
    for (std::size_t i = 0; i < kSummaryKeys.size(); ++i) {
      if (key == kSummaryKeys[i]) {
        if (!string_or_none(v, found[i])) return false;
        used = true;
        break;
      }
    }
    if (!used && key == "todos") {
      od::json_type vt;
      if (v.type().get(vt)) return false;
      in.todos.reset();
      if (vt == od::json_type::array) {
        std::size_t n = 0;
        if (v.count_elements().get(n)) return false;
        in.todos = n;
      }
    }
  }
  for (auto& f : found) {
    if (f) {
      in.key_text = std::move(f);
      break;
    }
  }
  return true;
}

bool read_part(od::value value, ContentPart& part) {
  od::json_type t;
  if (value.type().get(t)) return false;
  if (t != od::json_type::object) return true;
  part.is_object = true;
  od::object obj;
  if (value.get_object().get(obj)) return false;
  for (auto field : obj) {
    std::string_view key;
    if (field.unescaped_key().get(key)) return false;
    od::value v = field.value();
    bool ok = true;
    if (key == "type") ok = string_or_none(v, part.type);
    else if (key == "text") ok = string_or_none(v, part.text);
    else if (key == "name") ok = string_or_none(v, part.name);
    else if (key == "input") ok = read_input(v, part.input);
    if (!ok) return false;
  }
  return true;
}

bool read_message(od::value value, ClaudeLine& line) {
  line.message_is_object = false;
  line.content = ClaudeLine::Content::Other;
  line.content_string.clear();
  line.parts.clear();
  od::json_type t;
  if (value.type().get(t)) return false;
  if (t != od::json_type::object) return true;
  line.message_is_object = true;
  od::object obj;
  if (value.get_object().get(obj)) return false;
  for (auto field : obj) {
    std::string_view key;
    if (field.unescaped_key().get(key)) return false;
    if (key != "content") continue;
    od::value v = field.value();
    line.content = ClaudeLine::Content::Other;
    line.content_string.clear();
    line.parts.clear();
    od::json_type ct;
    if (v.type().get(ct)) return false;
    if (ct == od::json_type::string) {
      std::string_view s;
      if (v.get_string().get(s)) return false;
      line.content = ClaudeLine::Content::String;
      line.content_string = std::string(s);
    } else if (ct == od::json_type::array) {
      od::array arr;
      if (v.get_array().get(arr)) return false;
      line.content = ClaudeLine::Content::Array;
      for (auto element : arr) {
        od::value ev;
        if (element.get(ev)) return false;
        ContentPart part;
        if (!read_part(ev, part)) return false;
        line.parts.push_back(std::move(part));
      }
    }
  }
  return true;
}

bool read_line(od::document& doc, ClaudeLine& line) {
  od::json_type t;
  if (doc.type().get(t)) return false;
  // Other values carry nothing any reader uses.
  if (t != od::json_type::object) return true;
  line.is_object = true;
  od::object obj;
  if (doc.get_object().get(obj)) return false;
  for (auto field : obj) {
    std::string_view key;
    if (field.unescaped_key().get(key)) return false;
    od::value v = field.value();
    bool ok = true;
    if (key == "type") {
      std::optional<std::string> s;
      ok = string_or_none(v, s);
      line.type = s ? std::move(*s) : std::string();
    } else if (key == "timestamp") ok = string_or_none(v, line.timestamp);
    else if (key == "cwd") ok = string_or_none(v, line.cwd);
    else if (key == "gitBranch") ok = string_or_none(v, line.git_branch);
    else if (key == "summary") ok = string_or_none(v, line.summary);
    else if (key == "customTitle") ok = string_or_none(v, line.custom_title);
    else if (key == "isMeta") ok = true_or_false(v, line.is_meta);
    else if (key == "isSidechain") ok = true_or_false(v, line.is_sidechain);
    else if (key == "isCompactSummary") ok = true_or_false(v, line.is_compact_summary);
    else if (key == "message") ok = read_message(v, line);
    if (!ok) return false;
  }
  // Only white space may follow the object.
  const char* where = nullptr;
  return doc.current_location().get(where) == simdjson::OUT_OF_BOUNDS;
}

}  // namespace

std::optional<ClaudeLine> ClaudeLineParser::parse(std::string_view line, std::size_t readable) {
  const char* data = line.data();
  std::size_t capacity = readable;
  if (capacity < line.size() + simdjson::SIMDJSON_PADDING) {
    impl_->scratch.assign(line);
    impl_->scratch.resize(line.size() + simdjson::SIMDJSON_PADDING);
    data = impl_->scratch.data();
    capacity = impl_->scratch.size();
  }
  std::optional<ClaudeLine> out;
  simdjson::dom::element whole;
  if (!impl_->validator.parse(data, line.size(), false).get(whole)) {
    od::document doc;
    if (!impl_->parser.iterate(data, line.size(), capacity).get(doc)) {
      ClaudeLine line_fields;
      if (read_line(doc, line_fields)) out = std::move(line_fields);
    }
  }
  // A pasted image can make one line many megabytes; a parser kept per thread must not hold on to
  // buffers of that size.
  if (impl_->parser.capacity() > kKeepCapacity) impl_->parser = od::parser{};
  if (impl_->validator.capacity() > kKeepCapacity) impl_->validator = simdjson::dom::parser{};
  if (impl_->scratch.capacity() > kKeepCapacity) std::string().swap(impl_->scratch);
  return out;
}

std::optional<std::string> text_between(std::string_view text, std::string_view open, std::string_view close) {
  const auto a = text.find(open);
  if (a == std::string_view::npos) return std::nullopt;
  const auto rest = text.substr(a + open.size());
  const auto b = rest.find(close);
  if (b == std::string_view::npos) return std::nullopt;
  return trim_white(rest.substr(0, b));
}

static constexpr std::array<std::string_view, 9> kRefusedPrefixes = {
    "<local-command-stdout>", "<local-command-stderr>", "<command-message>",
    "<system-reminder>",      "<bash-input>",           "<bash-stdout>",
    "<bash-stderr>",          "Caveat:",                "[Request interrupted"};

std::optional<std::string> claude_user_text(const ClaudeLine& line) {
  if (!line.is_object) return std::nullopt;
  if (line.is_meta || line.is_sidechain || line.is_compact_summary) return std::nullopt;
  if (!line.message_is_object) return std::nullopt;
  std::string raw;
  if (line.content == ClaudeLine::Content::String) {
    raw = line.content_string;
  } else if (line.content == ClaudeLine::Content::Array) {
    bool any = false;
    for (const auto& part : line.parts) {
      if (!part.is_object) continue;
      if (part.type && *part.type == "tool_result") return std::nullopt;
      if (part.type && *part.type == "text" && part.text) {
        if (any) raw.push_back('\n');
        raw += *part.text;
        any = true;
      }
    }
    if (!any) return std::nullopt;
  } else {
    return std::nullopt;
  }
  std::string text = trim_white(raw);
  if (text.empty()) return std::nullopt;
  if (text.find("<command-name>") != std::string::npos) {
    const std::string name = text_between(text, "<command-name>", "</command-name>").value_or("");
    const std::string args = text_between(text, "<command-args>", "</command-args>").value_or("");
    std::string joined = trim_white(name + " " + args);
    if (joined.empty()) return std::nullopt;
    return joined;
  }
  for (const auto prefix : kRefusedPrefixes) {
    if (text.starts_with(prefix)) return std::nullopt;
  }
  return text;
}

}  // namespace vesk::agents
