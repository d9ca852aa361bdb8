#pragma once
// The git state of a project folder: branch, uncommitted entries, distance to the upstream, the
// last commit and the remote. Metadata comes from git's own files (so it shows without git); the
// working state and the last commit from two bounded git runs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::platform {
class Processes;
}

namespace vesk::desktop {

struct LastCommit {
  std::string hash_short;
  std::optional<std::string> subject;
  std::optional<std::int64_t> when_ms;
};

struct GitInfo {
  std::optional<std::string> branch;
  std::optional<std::uint32_t> dirty, ahead, behind;
  std::optional<LastCommit> last_commit;
  std::optional<std::string> remote_url;
};

// None when the trimmed path is no repository. Blocks for up to about 8 s; run on the blocking pool.
std::optional<GitInfo> git_info_worker(platform::Processes& processes, std::string_view path);

// The parsed answers of the two git runs, applied to what the files gave.
void apply_git_status(GitInfo& info, std::string_view porcelain,
                      const std::optional<std::string>& head_branch);
std::optional<LastCommit> parse_git_log(std::string_view output);

// {"branch","dirty","ahead","behind","lastCommit":{"hashShort","subject","whenMs"},"remoteUrl"}, every
// key present; "null" for none.
std::string git_info_json(const std::optional<GitInfo>& info);

}  // namespace vesk::desktop
