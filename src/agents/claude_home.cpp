/*
 * Finds Claude's folders from the environment and maps a working folder to its project folder
 * name. The lookups form a chain, profile folder to Claude home to projects folder, and a step
 * that yields nothing ends it. The paths are only put together here, so a returned folder need not
 * exist.
 */
#include "agents/claude_home.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "util/path.hpp"
#include "util/unicode.hpp"

namespace vesk::agents {

std::optional<std::string> profile_dir() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::string(home);
  // `getpwuid_r` puts the entry's strings in this buffer, so `pw_dir` points into it and has to be
  // copied out before returning.
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return std::string(found->pw_dir);
  }
  return std::nullopt;
}

std::optional<std::string> claude_home_from(const char* config_dir, const std::optional<std::string>& profile) {
  if (config_dir != nullptr) {
    const std::string_view v(config_dir);
    if (util::is_valid_utf8(v) && !util::trim(v).empty()) return std::string(v);
  }
  if (profile) return util::join_path(*profile, ".claude");
  return std::nullopt;
}

std::optional<std::string> claude_home() { return claude_home_from(std::getenv("CLAUDE_CONFIG_DIR"), profile_dir()); }

std::optional<std::string> claude_projects_dir() {
  auto home = claude_home();
  if (!home) return std::nullopt;
  return util::join_path(*home, "projects");
}

// "/w/a.b" becomes "-w-a-b", and so does "/w/a-b": the name cannot be turned back into a path.
std::string encode_project_dir(std::string_view cwd) {
  std::string out;
  out.reserve(cwd.size());
  std::size_t pos = 0;
  while (pos < cwd.size()) {
    const unsigned char c = static_cast<unsigned char>(cwd[pos]);
    if (c < 0x80) {
      const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      out.push_back(keep ? static_cast<char>(c) : '-');
      ++pos;
      continue;
    }
    (void)util::next_code_point(cwd, pos);  // one "-" per character, whatever its length
    out.push_back('-');
  }
  return out;
}

bool is_claude_session_file(std::string_view path) {
  const std::string_view name = util::file_name_of(path);
  const auto stem = util::file_stem_of(path);
  if (!stem) return false;
  // Skips the stem and the dot: "abc.jsonl" leaves "jsonl", while "abc.JSONL" is refused.
  if (name.substr(stem->size() + 1) != "jsonl") return false;
  if (!util::is_valid_utf8(*stem)) return false;
  return !stem->starts_with("agent-");
}

}  // namespace vesk::agents
