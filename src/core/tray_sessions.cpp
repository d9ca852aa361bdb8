#include "core/tray_sessions.hpp"

#include <string_view>

#include "util/unicode.hpp"

namespace vesk::core {
namespace {

// The last component of the path: trailing separators and "." parts name nothing of their own
// ("/a/b/" and "/a/b/." are "b"). A root or a path ending in ".." has none: the whole text.
std::string project_name(const std::string& folder) {
  std::string_view rest(folder);
  std::string_view last;
  while (!rest.empty()) {
    const auto slash = rest.rfind('/');
    const std::string_view part = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(0, slash);
    if (part.empty() || part == ".") continue;
    last = part;
    break;
  }
  if (last.empty() || last == "..") return folder;
  return util::to_valid_utf8(last);
}

}  // namespace

std::vector<RecentSession> recent_session_entries(const std::vector<agents::SessionSummary>& sessions) {
  std::vector<RecentSession> entries;
  std::size_t taken = 0;
  for (const auto& s : sessions) {
    if (taken == 3) break;
    if (s.archived || s.parent_id) continue;
    ++taken;
    const std::string folder = s.cwd.value_or(s.project_dir);
    if (folder.empty()) continue;
    std::string title = util::cut_chars(s.title, 48);
    if (util::char_count(s.title) > 48) title += "…";
    const std::string tool = s.provider == "codex" ? "Codex" : "Claude";
    entries.push_back(RecentSession{folder, s.id, tool + ": " + title + "  ·  " + project_name(folder), s.provider});
  }
  return entries;
}

}  // namespace vesk::core
