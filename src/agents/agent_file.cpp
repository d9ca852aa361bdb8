/*
 * Builds the AgentFile entry for one path and writes entries as JSON text. read_agent_file fills
 * what the path and arguments give, takes metadata from file_facts, and for a skill lets
 * skill_front_matter replace the folder's name and supply the description. Nothing is shared
 * between calls. A path that cannot be examined or read leaves default values in the entry instead
 * of raising an error.
 */
#include "agents/agent_file.hpp"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "core/safe_file.hpp"
#include "util/json.hpp"
#include "util/path.hpp"
#include "util/unicode.hpp"

namespace vesk::agents {

namespace {

constexpr std::size_t kMaxFrontMatterLines = 300;
constexpr std::size_t kSkillDescriptionChars = 1000;

// A byte order mark would otherwise stand before the opening "---" and take part in the comparison
// that decides whether there is front matter.
std::string_view drop_bom(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

// Both block styles are handled alike: the value starts empty and the indented lines below are
// joined with spaces, so "|" does not keep its line breaks.
bool is_block_marker(std::string_view v) { return v == ">" || v == "|" || v == ">-" || v == "|-"; }

// Double-quoted values go through the JSON parser so that escapes are decoded. One that does not
// parse falls through and keeps its double quotes.
std::string plain_value(const std::string& value) {
  if (value.size() >= 2 && value.front() == '"') {
    auto parsed = util::parse_json(value);
    if (parsed && parsed->is_string()) return parsed->get<std::string>();
  }
  std::string_view v = value;
  while (!v.empty() && v.front() == '\'') v.remove_prefix(1);
  while (!v.empty() && v.back() == '\'') v.remove_suffix(1);
  return std::string(v);
}

}  // namespace

std::map<std::string, std::string> skill_front_matter(std::string_view text) {
  std::map<std::string, std::string> keys;
  text = drop_bom(text);
  std::size_t pos = 0;
  // Setting `pos` to size + 1 marks the end. For "a\nb" (size 3) the positions are 0, 2, then 4,
  // which stops the next call.
  const auto next_line = [&](std::string_view& line) {
    if (pos > text.size()) return false;
    const auto end = text.find('\n', pos);
    line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
    return true;
  };
  std::string_view line;
  if (!next_line(line) || util::trim(line) != "---") return keys;
  // Points at a value inside `keys`; std::map never moves its nodes, so the pointer survives later
  // insertions.
  std::string* current = nullptr;
  // Without a closing "---" the loop ends at the line limit or the end of the text, and the keys
  // found so far are still returned.
  for (std::size_t n = 0; n < kMaxFrontMatterLines && next_line(line); ++n) {
    const std::string trimmed = util::trim(line);
    if (trimmed == "---") break;
    // Tests the raw line, because trimming has already removed the indentation from `trimmed`.
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      if (current == nullptr) continue;
      if (!current->empty()) current->push_back(' ');
      *current += trimmed;
      continue;
    }
    const auto colon = line.find(':');
    // Leaves `current` set, so an empty line inside a block does not end it.
    if (colon == std::string_view::npos) continue;
    const std::string key = util::trim(line.substr(0, colon));
    const std::string value = util::trim(line.substr(colon + 1));
    // A repeated key overwrites the earlier value.
    current = &keys[key];
    *current = is_block_marker(value) ? std::string() : plain_value(value);
  }
  return keys;
}

FileFacts file_facts(const std::string& path) {
  FileFacts f;
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return f;
  // A folder stays `exists` false although its size and time are still filled in.
  f.exists = S_ISREG(st.st_mode);
  f.size = static_cast<std::uint64_t>(st.st_size);
  // For example, 5 s and 250,000,000 ns give 5250.
  if (st.st_mtim.tv_sec >= 0) f.modified = st.st_mtim.tv_sec * 1000 + st.st_mtim.tv_nsec / 1'000'000;
  return f;
}

AgentFile read_agent_file(const std::string& path, std::string_view kind, std::string_view provider,
                          std::string_view scope, bool read_only) {
  AgentFile f;
  f.kind = kind;
  f.provider = provider;
  f.scope = scope;
  f.read_only = read_only;
  f.path = util::to_valid_utf8(path);
  f.aliases = {f.path};
  const bool skill = kind == "skill";
  if (skill) {
    const auto folder = util::parent_of(path);
    f.name = folder ? util::to_valid_utf8(util::file_name_of(*folder)) : std::string();
  } else {
    f.name = util::to_valid_utf8(util::file_name_of(path));
  }
  // Uses the path as given; `f.path` may differ from it after the UTF-8 conversion.
  const FileFacts facts = file_facts(path);
  f.exists = facts.exists;
  f.size = facts.size;
  f.modified = facts.modified;
  if (skill) {
    if (auto text = core::read_file_capped(path, core::kEditCap)) {
      auto keys = skill_front_matter(*text);
      // An empty name counts as absent and keeps the folder's name.
      if (auto n = keys.find("name"); n != keys.end() && !n->second.empty()) f.name = n->second;
      if (auto d = keys.find("description"); d != keys.end() && !d->second.empty()) {
        f.description = util::cut_chars(d->second, kSkillDescriptionChars);
      }
    }
  }
  return f;
}

namespace {

// Written by hand: the list can hold thousands of entries and a JSON tree per entry costs more than
// the discovery's own reads.
void append_strings(std::string& out, const std::vector<std::string>& list) {
  out.push_back('[');
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += util::json_quote(list[i]);
  }
  out.push_back(']');
}

}  // namespace

// The order of these appends is the key order of the reply. Absent values are written as null, so
// every key is present in each entry.
void append_agent_file_json(std::string& out, const AgentFile& f) {
  out += "{\"kind\":" + util::json_quote(f.kind);
  out += ",\"scope\":" + util::json_quote(f.scope);
  out += ",\"provider\":" + util::json_quote(f.provider);
  out += ",\"name\":" + util::json_quote(f.name);
  out += ",\"path\":" + util::json_quote(f.path);
  out += ",\"description\":" + (f.description ? util::json_quote(*f.description) : std::string("null"));
  out += f.exists ? ",\"exists\":true" : ",\"exists\":false";
  out += ",\"size\":" + std::to_string(f.size);
  out += ",\"modified\":" + (f.modified ? std::to_string(*f.modified) : std::string("null"));
  out += f.read_only ? ",\"readOnly\":true" : ",\"readOnly\":false";
  out += ",\"aliases\":";
  append_strings(out, f.aliases);
  out += f.shadowed ? ",\"shadowed\":true" : ",\"shadowed\":false";
  out += ",\"supportingFiles\":";
  append_strings(out, f.supporting_files);
  out.push_back('}');
}

std::string agent_file_json(const AgentFile& f) {
  std::string out;
  append_agent_file_json(out, f);
  return out;
}

}  // namespace vesk::agents
