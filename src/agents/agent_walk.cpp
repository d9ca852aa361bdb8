/*
 * Walks a folder tree depth first and hands each regular file to a visitor, in name order within a
 * folder. The state passed down carries two things: a budget of entries that all levels spend
 * together, and the chain of canonical folders now being walked, which stops link cycles. A file's
 * canonical path is passed along where it follows from its folder's, and is empty where a link
 * makes it unknown.
 */
#include "agents/agent_walk.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/file_system.hpp"
#include "util/path.hpp"
#include "util/unicode.hpp"

namespace vesk::agents {

namespace {

// Matched by exact name and only for folders found during the walk: a file called "build" is still
// visited, and so is a starting folder of that name.
constexpr std::array<std::string_view, 11> kSkipped = {".git",  "node_modules", "target", "dist",    "build", ".venv",
                                                       "venv",  "vendor",       ".next",  ".gradle", ".cache"};

bool skipped(std::string_view name) { return std::find(kSkipped.begin(), kSkipped.end(), name) != kSkipped.end(); }

// A copy, because the next readdir call may overwrite the entry it returned.
struct Entry {
  std::string name;
  unsigned char type;
};

// `canonical` is the folder's canonical form when the caller knows it.
void walk(const std::string& folder, std::string canonical, std::size_t depth, WalkState& state,
          std::vector<std::string>& warnings, FileVisitor& visitor) {
  // A depth of 1 visits the folder's own files and nothing below.
  if (depth == 0 || state.budget == 0) return;
  if (canonical.empty()) {
    auto resolved = core::canonical_path(folder);
    if (!resolved) return;
    canonical = std::move(*resolved);
  }
  // Already in the chain means a link led back to a folder above, so the walk stops here. The
  // folder is taken out again on leaving, so two separate links to one folder are both followed.
  if (!state.chain.insert(canonical).second) return;
  std::vector<Entry> entries;
  if (DIR* dir = ::opendir(folder.c_str())) {
    // Reading more entries than the budget could pay for would be wasted, and the limit also
    // bounds memory in huge folders.
    while (entries.size() < state.budget) {
      const dirent* e = ::readdir(dir);
      if (e == nullptr) break;
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      entries.push_back({e->d_name, e->d_type});
    }
    ::closedir(dir);
  } else {
    warnings.push_back("Could not read " + util::to_valid_utf8(folder) + ": " + std::strerror(errno));
    // Left in the chain, the folder would look like a cycle when reached again by another path.
    state.chain.erase(canonical);
    return;
  }
  // readdir has no fixed order; sorting makes the visiting order repeatable.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  for (const auto& e : entries) {
    if (state.budget == 0) break;
    // Skipped folders and broken links cost one too. With a budget of 3, a folder "a" holding two
    // files uses it up, and its sibling "b" is not reached.
    --state.budget;
    const std::string path = util::join_path(folder, e.name);
    // The listing's type saves a stat for plain folders and files; a link is followed, and what lies
    // behind it has no known canonical form.
    bool is_dir = e.type == DT_DIR;
    bool is_file = e.type == DT_REG;
    const bool plain = is_dir || is_file;
    // Also taken when the file system reports no type, so such entries are not lost. A link whose
    // target is missing fails the stat and is passed over.
    if (!plain) {
      struct stat st{};
      if (::stat(path.c_str(), &st) != 0) continue;
      is_dir = S_ISDIR(st.st_mode);
      is_file = S_ISREG(st.st_mode);
    }
    // The canonical folder plus the name is canonical as well, because a plain entry is not a
    // link.
    const std::string known = plain ? util::join_path(canonical, e.name) : std::string();
    if (is_dir) {
      if (!skipped(e.name)) walk(path, known, depth - 1, state, warnings, visitor);
    } else if (is_file) {
      visitor.visit(path, known);
    }
  }
  state.chain.erase(canonical);
}

}  // namespace

// The empty canonical path makes the walk resolve the folder itself; if that fails, nothing is
// visited and no warning is added.
void walk_agent_dir(const std::string& folder, std::size_t depth, WalkState& state, std::vector<std::string>& warnings,
                    FileVisitor& visitor) {
  walk(folder, {}, depth, state, warnings, visitor);
}

// Spares that lookup. The given path must really be canonical, since cycle detection and the paths
// passed to the visitor are built on it.
void walk_agent_dir_at(const std::string& folder, const std::string& canonical, std::size_t depth, WalkState& state,
                       std::vector<std::string>& warnings, FileVisitor& visitor) {
  walk(folder, canonical, depth, state, warnings, visitor);
}

// Completes a path that the walk left empty behind a link. The result is empty again if it cannot
// be resolved, so callers have to check for that.
std::string canonical_or_resolve(const std::string& path, const std::string& canonical) {
  if (!canonical.empty()) return canonical;
  auto resolved = core::canonical_path(path);
  return resolved ? *resolved : std::string();
}

}  // namespace vesk::agents
