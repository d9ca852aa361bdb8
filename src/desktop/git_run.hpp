#pragma once
// One run of the git program over a folder, bounded in time: the answer on standard output, or
// none when git is missing, fails, runs longer than 3 s (then its whole process group is killed)
// or its output does not arrive within 1 s of its end.

#include <optional>
#include <string>
#include <vector>

namespace vesk::platform {
class Processes;
}

namespace vesk::desktop {

// git -c core.fsmonitor=false -c log.showSignature=false --no-optional-locks -C folder args..., with
// GIT_DIR, GIT_WORK_TREE and GIT_INDEX_FILE removed from its environment (so the folder asked
// about is the one read) and GIT_NO_LAZY_FETCH set (a partial clone's missing object would start a
// fetch through whatever transport program the folder configures). Blocks the calling thread; no
// child is left running when it returns.
std::optional<std::string> run_git(platform::Processes& processes, const std::string& folder,
                                   const std::vector<std::string>& args);

}  // namespace vesk::desktop
