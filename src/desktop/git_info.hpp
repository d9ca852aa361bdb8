#pragma once
// The git state of a project folder: branch, uncommitted entries, distance to the upstream, the
// last commit and the remote. Metadata comes from git's own files (so it shows without git); the
// working state and the last commit from bounded git runs, shaped first by the folder's effective
// configuration so that no run starts a program that configuration names.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What a folder's configuration (`git config -z --list`) leaves safe to run. A filter driver's clean
// or process command runs on every status that compares a file's content, so each defined driver is
// switched off on the command line, which git reads last; a partial clone reads missing objects by
// fetching, through a transport program the folder may name, so it gets no git run at all.
struct GitReadPlan {
  bool run_status = false;
  bool run_log = false;
  std::vector<std::string> status_config;  // "-c", "filter.<name>.clean=", ... before "status"
};
GitReadPlan plan_git_reads(std::string_view config_listing);

// The folder of the repository that holds `folder`: the folder itself when it has a ".git", else
// the nearest one above it on its physical path, searched at most 64 levels up, not past a change
// of file system nor into the home folder's parent; none when there is no repository.
inline constexpr int kRepositorySearchDepth = 64;
std::optional<std::string> repository_root(std::string_view folder, const std::optional<std::string>& home);

// None when the trimmed path is no repository. Blocks for up to about 12 s; run on the blocking pool.
std::optional<GitInfo> git_info_worker(platform::Processes& processes, std::string_view path);

// The parsed answers of the two git runs, applied to what the files gave.
void apply_git_status(GitInfo& info, std::string_view porcelain,
                      const std::optional<std::string>& head_branch);
std::optional<LastCommit> parse_git_log(std::string_view output);

// {"branch","dirty","ahead","behind","lastCommit":{"hashShort","subject","whenMs"},"remoteUrl"}, every
// key present; "null" for none.
std::string git_info_json(const std::optional<GitInfo>& info);

}  // namespace vesk::desktop
