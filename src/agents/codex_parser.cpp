#include "agents/codex_parser.hpp"

#include <fcntl.h>

#include <array>
#include <cstring>
#include <deque>

#include <simdjson.h>

#include <nlohmann/json.hpp>

#include "agents/byte_search.hpp"
#include "agents/capped_lines.hpp"
#include "agents/session_fs.hpp"
#include "agents/session_text.hpp"
#include "core/file_system.hpp"
#include "util/json.hpp"
#include "util/path.hpp"
#include "util/unicode.hpp"

namespace vesk::agents {

using nlohmann::json;
namespace dom = simdjson::dom;

namespace {

// Tool outputs make most lines long: a large buffer keeps them in place and the reads few.
constexpr std::size_t kBuffer = 256 * 1024;
constexpr std::size_t kMaxLine = 4 * 1024 * 1024;
constexpr std::uint64_t kMaxRead = 128ull * 1024 * 1024;
constexpr std::size_t kSearchBytes = 32768;
constexpr std::size_t kWindow = 64;
constexpr std::size_t kKeptParser = 1024 * 1024;

constexpr std::array<std::string_view, 9> kContextPrefixes = {
    "# AGENTS.md instructions", "<environment_context>",   "<INSTRUCTIONS>",
    "<user_instructions>",      "<permissions instructions>", "<system-reminder>",
    "<developer_instructions>", "<turn_aborted>",          "<collaboration_mode>"};

// Types of lines and records that carry anything; every other line is skipped unparsed once the
// start time is known. The test looks at each "type" key's string value in the raw bytes.
constexpr std::array<std::string_view, 10> kUsefulTypes = {
    "session_meta", "turn_context",  "message",      "user_message",  "agent_message",
    "task_started", "turn_aborted",  "task_complete", "function_call", "custom_tool_call"};

constexpr std::string_view kTypeKey = "\"type\"";

// Whether a "type" key of `line` has a useful type as its string value. `line` is `raw` trimmed;
// `keys` holds where each "type" starts in `raw`.
bool names_useful_type(std::string_view raw, std::string_view line, const std::vector<std::size_t>& keys) {
  const auto skip = static_cast<std::size_t>(line.data() - raw.data());
  for (const std::size_t key : keys) {
    std::size_t p = key - skip + kTypeKey.size();
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    if (p >= line.size() || line[p] != ':') continue;
    ++p;
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    if (p >= line.size() || line[p] != '"') continue;
    const std::string_view rest = line.substr(p + 1);
    // Every line has a type or two, so the cheap tests go first.
    for (const auto t : kUsefulTypes) {
      if (rest.size() > t.size() && rest[t.size()] == '"' && rest[0] == t[0] && rest.starts_with(t)) return true;
    }
  }
  return false;
}

// The values of `keys` in one pass over the object `j`, each the last one when the object repeats
// its key, as a reader keeping one value per key gives; all nothing when `j` is not an object.
template <std::size_t N>
std::array<std::optional<dom::element>, N> members(dom::element j, const std::array<std::string_view, N>& keys) {
  std::array<std::optional<dom::element>, N> found;
  dom::object object;
  if (j.get_object().get(object) != simdjson::SUCCESS) return found;
  for (const auto field : object) {
    for (std::size_t i = 0; i < N; ++i) {
      if (field.key == keys[i]) {
        found[i] = field.value;
        break;
      }
    }
  }
  return found;
}

std::optional<dom::element> member(dom::element j, std::string_view key) { return members<1>(j, {key})[0]; }

std::optional<std::string_view> string_of(const std::optional<dom::element>& value) {
  std::string_view text;
  if (!value || value->get_string().get(text) != simdjson::SUCCESS) return std::nullopt;
  return text;
}

std::optional<dom::element> at_path(dom::element j, std::initializer_list<std::string_view> keys) {
  std::optional<dom::element> cur = j;
  for (const std::string_view k : keys) {
    cur = member(*cur, k);
    if (!cur) return std::nullopt;
  }
  return cur;
}

std::optional<std::string_view> view_at(dom::element j, std::initializer_list<std::string_view> keys) {
  const auto v = at_path(j, keys);
  std::string_view text;
  if (!v || v->get_string().get(text) != simdjson::SUCCESS) return std::nullopt;
  return text;
}

std::optional<std::string> string_at(dom::element j, std::initializer_list<std::string_view> keys) {
  if (auto v = view_at(j, keys)) return std::string(*v);
  return std::nullopt;
}

// `text` as a JSON document held by `parser`, or nothing when it is not JSON. Numbers out of the fast
// parser's range (which a general reader takes as floating point) go through the general reader and
// back, so such a line still counts. `padded`: the parser's padding is readable after the text, so
// it is parsed in place.
std::optional<dom::element> parse_json_text(dom::parser& parser, std::string_view text, bool padded = false) {
  static_assert(CappedLineReader::kTailPadding >= simdjson::SIMDJSON_PADDING);
  dom::element doc;
  const auto error = parser.parse(text.data(), text.size(), !padded).get(doc);
  if (error == simdjson::SUCCESS) return doc;
  if (error != simdjson::NUMBER_ERROR) return std::nullopt;
  const auto general = json::parse(text.begin(), text.end(), nullptr, false);
  if (general.is_discarded()) return std::nullopt;
  const std::string again = general.dump(-1, ' ', false, json::error_handler_t::replace);
  if (parser.parse(again.data(), again.size(), true).get(doc) != simdjson::SUCCESS) return std::nullopt;
  return doc;
}

std::vector<std::string> message_parts(dom::element parts) {
  std::vector<std::string> out;
  dom::array array;
  if (parts.get_array().get(array) != simdjson::SUCCESS) return out;
  for (const auto part : array) {
    const auto [type_value, text_value] = members<2>(part, {"type", "text"});
    const auto type = string_of(type_value);
    if (!type || (*type != "text" && *type != "input_text" && *type != "output_text")) continue;
    const auto text = string_of(text_value);
    if (!text) continue;
    if (auto piece = codex_message_text(*text)) out.push_back(std::move(*piece));
  }
  return out;
}

std::optional<std::string> message_text(const std::optional<dom::element>& value) {
  if (!value) return std::nullopt;
  std::string_view text;
  if (value->get_string().get(text) == simdjson::SUCCESS) return codex_message_text(text);
  if (!value->is_array()) return std::nullopt;
  auto parts = message_parts(*value);
  if (parts.empty()) return std::nullopt;
  std::string joined = std::move(parts[0]);
  for (std::size_t i = 1; i < parts.size(); ++i) joined += "\n" + parts[i];
  return joined;
}

struct Candidate {
  std::string role;
  std::string text;
  std::optional<std::string> tool;
  bool response = false;
};

struct WindowItem {
  std::string text;
  std::string role;
  bool response;
};

struct State {
  std::string id;
  std::optional<std::string> cwd, git_branch, parent_id;
  std::optional<std::int64_t> started_at;
  // The last prompt's text is kept whole and cut once, at the end: most prompts are followed by
  // another.
  std::optional<std::string> first_prompt, last_text;
  std::uint32_t prompt_count = 0;
  bool skip = false;
  std::deque<WindowItem> window;
  std::deque<core::TranscriptEntry> entries;
  std::size_t limit = 0;
  std::uint64_t total = 0;
  bool want_search = true;
  std::string search;
};

void take_header(dom::element line, State& st) {
  const auto payload = member(line, "payload");
  const dom::element p = payload ? *payload : line;
  if (auto id = string_at(p, {"id"})) st.id = take_chars(*id, 200);
  st.cwd = string_at(p, {"cwd"});
  st.git_branch = string_at(p, {"git", "branch"});
  st.parent_id.reset();
  using Path = std::initializer_list<std::string_view>;
  for (auto path : {Path{"parent_thread_id"}, Path{"forked_from_id"}, Path{"parent_id"},
                    Path{"source", "subagent", "thread_spawn", "parent_thread_id"}}) {
    if (auto v = string_at(p, path)) {
      st.parent_id = std::move(v);
      break;
    }
  }
  if (auto ts = view_at(p, {"timestamp"})) {
    if (auto ms = parse_timestamp_ms(*ts)) st.started_at = ms;
  }
  std::string source;
  if (const auto s = member(p, "source")) source = simdjson::minify(*s);
  for (char& c : source) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  st.skip = source.find("approval") != std::string::npos && source.find("review") != std::string::npos;
}

void emit(const Candidate& c, std::optional<std::int64_t> at, State& st) {
  if (c.role == "user") {
    if (st.prompt_count != UINT32_MAX) ++st.prompt_count;
    if (!st.first_prompt) st.first_prompt = take_chars(c.text, 400);
    st.last_text = c.text;
  }
  if (st.want_search && c.role != "tool" && st.search.size() + 1 <= kSearchBytes) {
    st.search.push_back('\n');
    // Whole characters while they fit: the text came out of the JSON reader, so it is valid UTF-8
    // and a cut only has to step back over continuation bytes.
    std::size_t take = std::min(c.text.size(), kSearchBytes - st.search.size());
    if (take < c.text.size())
      while (take > 0 && (static_cast<unsigned char>(c.text[take]) & 0xC0) == 0x80) --take;
    st.search.append(c.text, 0, take);
  }
  ++st.total;
  if (st.limit == 0) return;
  if (st.entries.size() == st.limit) st.entries.pop_front();
  st.entries.push_back(core::TranscriptEntry{c.role, c.text, c.tool, at});
}

// Codex writes most messages twice (an event and a response item); the second of a pair is dropped.
void through_window(Candidate c, std::optional<std::int64_t> at, State& st) {
  if (!st.window.empty() && st.window.back().role != c.role) st.window.clear();
  for (auto it = st.window.begin(); it != st.window.end(); ++it) {
    if (it->text == c.text && it->role == c.role && it->response != c.response) {
      st.window.erase(it);
      return;
    }
  }
  emit(c, at, st);
  // The window takes the text last, so it need not be copied.
  if (st.window.size() == kWindow) st.window.pop_front();
  st.window.push_back(WindowItem{std::move(c.text), std::move(c.role), c.response});
}

std::string tool_text(dom::element record) {
  auto raw = member(record, "arguments");
  if (!raw) raw = member(record, "input");
  std::string_view text;
  if (!raw || raw->get_string().get(text) != simdjson::SUCCESS) text = {};
  // Its own parser: the line's document stays in use.
  thread_local dom::parser arguments;
  if (const auto args = parse_json_text(arguments, text); args && args->is_object()) {
    for (const char* key : {"command", "cmd", "path", "file_path", "query"}) {
      if (auto v = string_at(*args, {key})) return take_chars(*v, 180);
    }
  }
  return take_chars(std::string(text), 180);
}

void take_line(dom::element line, State& st) {
  // Views into the line's document, which outlives this call.
  std::string_view line_type;
  std::optional<std::int64_t> at;
  const auto [type_value, time_value, payload] = members<3>(line, {"type", "timestamp", "payload"});
  if (auto t = string_of(type_value)) line_type = *t;
  // A line's time serves only the start time and the kept entries.
  if (!st.started_at || st.limit > 0) {
    if (auto ts = string_of(time_value)) at = parse_timestamp_ms(*ts);
  }
  if (!st.started_at && at) st.started_at = at;
  if (line_type == "session_meta") {
    take_header(line, st);
    return;
  }
  if (st.skip) return;
  if (line_type == "turn_context") {
    st.window.clear();
    return;
  }
  const bool wrapped = (line_type == "event_msg" || line_type == "response_item") && payload;
  const dom::element record = wrapped ? *payload : line;
  const bool response = line_type == "response_item";
  const auto [record_type, channel, role_value, content, message] =
      members<5>(record, {"type", "channel", "role", "content", "message"});
  const auto type = string_of(record_type);
  if (!type) return;  // also when the record is no object
  Candidate c;
  c.response = response;
  std::optional<std::string> text;
  if (*type == "message") {
    if (!response && line_type != "message") return;
    if (const auto ch = string_of(channel); ch && *ch == "analysis") return;
    const auto role = string_of(role_value);
    if (!role || (*role != "user" && *role != "assistant")) return;
    c.role = *role;
    text = message_text(content);
  } else if (*type == "user_message" || *type == "agent_message") {
    c.role = *type == "user_message" ? "user" : "assistant";
    text = message_text(message ? message : content);
  } else if (*type == "task_started" || *type == "turn_aborted" || *type == "task_complete") {
    st.window.clear();
    return;
  } else if (*type == "function_call" || *type == "custom_tool_call") {
    if (!response) return;
    c.role = "tool";
    // A call's name and text reach only the kept entries (a call never pairs with another in the
    // window): without them, only its place between messages counts.
    if (st.limit > 0) {
      if (auto name = view_at(record, {"name"})) c.tool = take_chars(*name, 100);
      text = tool_text(record);
    } else {
      text.emplace();
    }
  } else {
    return;
  }
  if (!text) return;
  c.text = std::move(*text);
  through_window(std::move(c), at, st);
}

}  // namespace

std::optional<std::string> codex_message_text(std::string_view text) {
  const std::string_view t = trim_white_view(text);
  if (t.empty()) return std::nullopt;
  for (const auto prefix : kContextPrefixes) {
    if (t.starts_with(prefix)) return std::nullopt;
  }
  return take_chars(t, 8000);
}

std::vector<std::string> codex_message_parts(simdjson::dom::element parts) { return message_parts(parts); }

namespace {

Result<CodexParse> parse_codex(const std::string& path, bool archived, std::size_t limit, bool want_search) {
  auto file = open_counted_with_meta(path);
  if (!file) return fail(file.error());
  const FileMeta* meta = &file->meta;
  // One buffer and one parser per thread are kept from line to line and file to file.
  thread_local util::ReadBuffer buffer;
  CappedLineReader reader(file->fd, kBuffer, kMaxLine, kMaxRead, &buffer, meta->size);
  thread_local dom::parser parser;
  // The list's readers keep their threads from one list to the next: a line of many megabytes must
  // not leave a parser of that size behind.
  struct TrimAfter {
    dom::parser& parser;
    ~TrimAfter() {
      if (parser.capacity() > kKeptParser) parser = dom::parser{};
    }
  } trim_after{parser};
  // Each line's end and its "type" keys are found in one pass; 'y' and '"' are the key's rarest
  // bytes in tool output.
  static_assert(CappedLineReader::kTailPadding >= 64);  // the search reads past a stretch's end
  thread_local FeedAndNeedles type_keys(kTypeKey, 2, 5);
  State st;
  st.limit = limit;
  st.want_search = want_search;
  st.id = util::to_valid_utf8(util::file_stem_of(path).value_or(util::file_name_of(path)));
  for (;;) {
    auto raw = reader.next_by(type_keys);
    if (!raw) return fail(raw.error());
    if (!*raw) break;
    const std::string_view line = trim_ascii_ws(**raw);
    if (line.empty()) continue;
    // Tool output and reasoning lines are most of a file's bytes and carry nothing once the start
    // time is known.
    if (st.started_at && !names_useful_type(**raw, line, type_keys.starts())) continue;
    const auto parsed = parse_json_text(parser, line, true);
    if (!parsed) continue;
    take_line(*parsed, st);
  }

  CodexParse out;
  if (st.skip) return out;
  core::SessionSummary s;
  s.provider = "codex";
  s.archived = archived;
  s.parent_id = st.parent_id;
  s.id = st.id;
  s.file = util::to_valid_utf8(path);
  s.project_dir = st.cwd.value_or("");
  s.cwd = st.cwd;
  s.title = st.first_prompt ? take_chars(*st.first_prompt, 140) : "Incomplete Codex session";
  s.first_prompt = st.first_prompt;
  if (st.last_text) s.last_prompt = take_chars(*st.last_text, 400);
  s.started_at = st.started_at;
  s.updated_at = meta->mtime_ms;
  s.size = meta->size;
  s.prompt_count = st.prompt_count;
  s.git_branch = st.git_branch;
  out.summary = std::move(s);
  out.entries.assign(std::make_move_iterator(st.entries.begin()), std::make_move_iterator(st.entries.end()));
  out.total = st.total;
  out.search_text = std::move(st.search);
  return out;
}

}  // namespace

Result<CodexParse> parse_codex_session(const std::string& path, bool archived, std::size_t limit) {
  return parse_codex(path, archived, limit, true);
}

Result<std::optional<core::SessionSummary>> read_codex_summary(const std::string& path, bool archived) {
  auto parsed = parse_codex(path, archived, 0, false);
  if (!parsed) return fail(parsed.error());
  return std::move(parsed->summary);
}

}  // namespace vesk::agents
