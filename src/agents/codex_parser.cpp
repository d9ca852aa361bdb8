#include "agents/codex_parser.hpp"

#include <fcntl.h>

#include <array>
#include <cstring>
#include <deque>

#include <nlohmann/json.hpp>

#include "agents/byte_search.hpp"
#include "agents/capped_lines.hpp"
#include "agents/claude_home.hpp"
#include "agents/session_fs.hpp"
#include "agents/session_text.hpp"
#include "util/json.hpp"
#include "util/unicode.hpp"

namespace vesk::agents {

using nlohmann::json;

namespace {

constexpr std::size_t kBuffer = 8 * 1024;
constexpr std::size_t kMaxLine = 4 * 1024 * 1024;
constexpr std::uint64_t kMaxRead = 128ull * 1024 * 1024;
constexpr std::size_t kSearchBytes = 32768;
constexpr std::size_t kWindow = 64;

constexpr std::array<std::string_view, 9> kContextPrefixes = {
    "# AGENTS.md instructions", "<environment_context>",   "<INSTRUCTIONS>",
    "<user_instructions>",      "<permissions instructions>", "<system-reminder>",
    "<developer_instructions>", "<turn_aborted>",          "<collaboration_mode>"};

// Types of lines and records that carry anything; every other line is skipped unparsed once the
// start time is known. The test looks at each "type" key's string value in the raw bytes.
constexpr std::array<std::string_view, 10> kUsefulTypes = {
    "session_meta", "turn_context",  "message",      "user_message",  "agent_message",
    "task_started", "turn_aborted",  "task_complete", "function_call", "custom_tool_call"};

bool names_useful_type(std::string_view line) {
  static constexpr std::string_view kKey = "\"type\"";
  std::size_t at = 0;
  while (at < line.size()) {
    const char* hit = find_bytes(line.substr(at), kKey, 2, 5);
    if (hit == nullptr) break;
    std::size_t p = static_cast<std::size_t>(hit - line.data()) + kKey.size();
    at = p;
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    if (p >= line.size() || line[p] != ':') continue;
    ++p;
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    if (p >= line.size() || line[p] != '"') continue;
    const std::string_view rest = line.substr(p + 1);
    for (const auto t : kUsefulTypes) {
      if (rest.size() > t.size() && rest.starts_with(t) && rest[t.size()] == '"') return true;
    }
  }
  return false;
}

const json* member(const json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

const json* at_path(const json& j, std::initializer_list<const char*> keys) {
  const json* cur = &j;
  for (const char* k : keys) {
    cur = member(*cur, k);
    if (cur == nullptr) return nullptr;
  }
  return cur;
}

std::optional<std::string> string_at(const json& j, std::initializer_list<const char*> keys) {
  const json* v = at_path(j, keys);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<std::string> message_text(const json* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_string()) return codex_message_text(value->get_ref<const std::string&>());
  if (!value->is_array()) return std::nullopt;
  const auto parts = codex_message_parts(*value);
  if (parts.empty()) return std::nullopt;
  std::string joined = parts[0];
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
  std::optional<std::string> first_prompt, last_prompt;
  std::uint32_t prompt_count = 0;
  bool skip = false;
  std::deque<WindowItem> window;
  std::deque<TranscriptEntry> entries;
  std::size_t limit = 0;
  std::uint64_t total = 0;
  std::string search;
};

void take_header(const json& line, State& st) {
  const json& p = line.contains("payload") ? line["payload"] : line;
  if (auto id = string_at(p, {"id"})) st.id = take_chars(*id, 200);
  st.cwd = string_at(p, {"cwd"});
  st.git_branch = string_at(p, {"git", "branch"});
  st.parent_id.reset();
  for (auto path : {std::initializer_list<const char*>{"parent_thread_id"}, std::initializer_list<const char*>{"forked_from_id"},
                    std::initializer_list<const char*>{"parent_id"},
                    std::initializer_list<const char*>{"source", "subagent", "thread_spawn", "parent_thread_id"}}) {
    if (auto v = string_at(p, path)) {
      st.parent_id = std::move(v);
      break;
    }
  }
  if (auto ts = string_at(p, {"timestamp"})) {
    if (auto ms = parse_timestamp_ms(std::string_view(*ts))) st.started_at = ms;
  }
  std::string source;
  // The writer recurses: a hostile file's nesting must not reach it.
  if (const json* s = member(p, "source"); s != nullptr && !util::json_nests_deeper_than(*s, util::kMaxJsonDepth))
    source = s->dump(-1, ' ', false, json::error_handler_t::replace);
  for (char& c : source) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  st.skip = source.find("approval") != std::string::npos && source.find("review") != std::string::npos;
}

void emit(const Candidate& c, std::optional<std::int64_t> at, State& st) {
  if (c.role == "user") {
    if (st.prompt_count != UINT32_MAX) ++st.prompt_count;
    std::string cut = take_chars(c.text, 400);
    if (!st.first_prompt) st.first_prompt = cut;
    st.last_prompt = std::move(cut);
  }
  if (c.role != "tool" && st.search.size() + 1 <= kSearchBytes) {
    st.search.push_back('\n');
    std::size_t pos = 0;
    while (pos < c.text.size()) {
      std::size_t next = pos;
      (void)util::next_code_point(c.text, next);
      if (st.search.size() + (next - pos) > kSearchBytes) break;
      st.search.append(c.text, pos, next - pos);
      pos = next;
    }
  }
  ++st.total;
  if (st.limit == 0) return;
  if (st.entries.size() == st.limit) st.entries.pop_front();
  st.entries.push_back(TranscriptEntry{c.role, c.text, c.tool, at});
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
  if (st.window.size() == kWindow) st.window.pop_front();
  st.window.push_back(WindowItem{c.text, c.role, c.response});
  emit(c, at, st);
}

std::string tool_text(const json& record) {
  const json* raw = member(record, "arguments");
  if (raw == nullptr) raw = member(record, "input");
  const std::string text = (raw != nullptr && raw->is_string()) ? raw->get<std::string>() : std::string();
  json args = json::parse(text, nullptr, false);
  if (args.is_object()) {
    for (const char* key : {"command", "cmd", "path", "file_path", "query"}) {
      if (auto v = string_at(args, {key})) return take_chars(*v, 180);
    }
  }
  return take_chars(text, 180);
}

void take_line(const json& line, State& st) {
  std::string line_type;
  std::optional<std::int64_t> at;
  if (line.is_object()) {
    if (auto t = string_at(line, {"type"})) line_type = *t;
    if (auto ts = string_at(line, {"timestamp"})) at = parse_timestamp_ms(std::string_view(*ts));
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
  const bool wrapped = line_type == "event_msg" || line_type == "response_item";
  const json& record = (wrapped && line.contains("payload")) ? line["payload"] : line;
  const bool response = line_type == "response_item";
  const auto type = string_at(record, {"type"});
  if (!record.is_object() || !type) return;
  Candidate c;
  c.response = response;
  std::optional<std::string> text;
  if (*type == "message") {
    if (!response && line_type != "message") return;
    if (auto channel = string_at(record, {"channel"}); channel && *channel == "analysis") return;
    const auto role = string_at(record, {"role"});
    if (!role || (*role != "user" && *role != "assistant")) return;
    c.role = *role;
    text = message_text(member(record, "content"));
  } else if (*type == "user_message" || *type == "agent_message") {
    c.role = *type == "user_message" ? "user" : "assistant";
    text = message_text(record.contains("message") ? member(record, "message") : member(record, "content"));
  } else if (*type == "task_started" || *type == "turn_aborted" || *type == "task_complete") {
    st.window.clear();
    return;
  } else if (*type == "function_call" || *type == "custom_tool_call") {
    if (!response) return;
    c.role = "tool";
    if (auto name = string_at(record, {"name"})) c.tool = take_chars(*name, 100);
    text = tool_text(record);
  } else {
    return;
  }
  if (!text) return;
  c.text = std::move(*text);
  through_window(std::move(c), at, st);
}

}  // namespace

std::optional<std::string> codex_message_text(std::string_view text) {
  std::string t = trim_white(text);
  if (t.empty()) return std::nullopt;
  for (const auto prefix : kContextPrefixes) {
    if (t.starts_with(prefix)) return std::nullopt;
  }
  return take_chars(t, 8000);
}

std::vector<std::string> codex_message_parts(const json& parts) {
  std::vector<std::string> out;
  if (!parts.is_array()) return out;
  for (const auto& part : parts) {
    const auto type = string_at(part, {"type"});
    if (!type || (*type != "text" && *type != "input_text" && *type != "output_text")) continue;
    const auto text = string_at(part, {"text"});
    if (!text) continue;
    if (auto piece = codex_message_text(*text)) out.push_back(std::move(*piece));
  }
  return out;
}

Result<CodexParse> parse_codex_session(const std::string& path, bool archived, std::size_t limit) {
  auto meta = stat_path(path);
  if (!meta) return fail(io_error(errno));
  auto fd = open_regular(path);
  if (!fd) return fail(fd.error());
  CappedLineReader reader(*fd, kBuffer, kMaxLine, kMaxRead);

  State st;
  st.limit = limit;
  st.id = util::to_valid_utf8(file_stem_of(path).value_or(file_name_of(path)));
  for (;;) {
    auto raw = reader.next();
    if (!raw) return fail(raw.error());
    if (!*raw) break;
    const std::string_view line = trim_ascii_ws(**raw);
    if (line.empty()) continue;
    // Tool output and reasoning lines are most of a file's bytes and carry nothing once the start
    // time is known.
    if (st.started_at && !names_useful_type(line)) continue;
    json parsed = json::parse(line.begin(), line.end(), nullptr, false);
    if (parsed.is_discarded()) continue;
    take_line(parsed, st);
  }

  CodexParse out;
  if (st.skip) return out;
  SessionSummary s;
  s.provider = "codex";
  s.archived = archived;
  s.parent_id = st.parent_id;
  s.id = st.id;
  s.file = util::to_valid_utf8(path);
  s.project_dir = st.cwd.value_or("");
  s.cwd = st.cwd;
  s.title = st.first_prompt ? take_chars(*st.first_prompt, 140) : "Incomplete Codex session";
  s.first_prompt = st.first_prompt;
  s.last_prompt = st.last_prompt;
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

}  // namespace vesk::agents
