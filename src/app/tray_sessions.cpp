/*
 * Turns session summaries, taken in the order given, into the few labelled entries that the tray
 * offers for resuming.
 */
#include "app/tray_sessions.hpp"

#include <string_view>

#include "util/path.hpp"
#include "util/unicode.hpp"

namespace vesk::app {
namespace {

// A root or a path ending in ".." names nothing of its own: the whole text.
std::string project_name(const std::string& folder) {
  const auto last = util::last_named_component(folder);
  return last ? util::to_valid_utf8(*last) : folder;
}

}  // namespace

std::vector<core::RecentSession> recent_session_entries(const std::vector<core::SessionSummary>& sessions) {
  std::vector<core::RecentSession> entries;
  std::size_t taken = 0;
  for (const auto& s : sessions) {
    if (taken == 3) break;
    if (s.archived || s.parent_id) continue;
    ++taken;
    // The project folder steps in just when `cwd` is absent; a `cwd` that is present but empty
    // stays empty and drops the session.
    const std::string folder = s.cwd.value_or(s.project_dir);
    if (folder.empty()) continue;
    std::string title = util::cut_chars(s.title, 48);
    // A title of exactly 48 characters stays as it is; one of 49 keeps 48 and gains the ellipsis.
    if (util::char_count(s.title) > 48) title += "…";
    // Any provider but "codex" is labelled Claude, while the entry keeps the provider's own text.
    const std::string tool = s.provider == "codex" ? "Codex" : "Claude";
    entries.push_back(core::RecentSession{folder, s.id, tool + ": " + title + "  ·  " + project_name(folder), s.provider});
  }
  return entries;
}

}  // namespace vesk::app
