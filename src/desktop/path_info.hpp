#pragma once
// What a path is, from the file system alone: whether it exists, whether it is a folder, its name
// and the branch its git HEAD names. Never runs git and never fails; safe on any thread.

#include <optional>
#include <string>
#include <string_view>

namespace vesk::desktop {

struct PathInfo {
  bool exists = false;
  bool is_dir = false;
  std::string name;
  std::optional<std::string> git_branch;
};

// `path` is trimmed of Unicode white space first.
PathInfo path_info(std::string_view path);

// {"exists","isDir","name","gitBranch"} in that order.
std::string path_info_json(const PathInfo& info);

}  // namespace vesk::desktop
