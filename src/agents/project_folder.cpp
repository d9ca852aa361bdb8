#include "agents/project_folder.hpp"

#include <algorithm>
#include <climits>

#include "agents/session_text.hpp"
#include "core/file_system.hpp"

namespace vesk::agents {

ProjectFolder::ProjectFolder(std::string_view typed) {
  keys_.push_back(normalize_project_path(typed));
  const std::string path = trim_white(typed);
  // Only an absolute Linux folder of a sane length is resolved; the kernel bounds the links.
  if (path.empty() || path[0] != '/' || path.size() >= PATH_MAX) return;
  auto resolved = core::canonical_path(path);
  if (!resolved) return;
  std::string key = normalize_project_path(*resolved);
  if (key != keys_.front()) keys_.push_back(std::move(key));
}

bool ProjectFolder::holds_key(std::string_view key) const {
  return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

bool ProjectFolder::holds(std::string_view recorded) const { return holds_key(normalize_project_path(recorded)); }

}  // namespace vesk::agents
