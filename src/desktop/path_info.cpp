/*
 * Answers what a path is with one status call and, for a folder, a read of its git HEAD, then
 * turns the answer into JSON. Failures on the way become plain values: a status error means "does
 * not exist", an unreadable HEAD means no branch.
 */
#include "desktop/path_info.hpp"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "desktop/git_files.hpp"
#include "util/json.hpp"
#include "util/path.hpp"
#include "util/unicode.hpp"

namespace vesk::desktop {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSmallFileCap = 64 * 1024;

// The last component; the whole path when there is none ("/", a path ending in "..").
std::string last_name(const std::string& path) {
  // File names may be any bytes, while the JSON reply needs valid UTF-8.
  return util::to_valid_utf8(util::last_named_component(path).value_or(path));
}

// Looks only in `folder` itself, not in its parents, so a subfolder of a repository has no branch.
// Where `.git` is a file, as in a linked worktree, HEAD is read from the folder that file names.
std::optional<std::string> head_branch(const fs::path& folder) {
  std::error_code ec;
  fs::path git_dir = folder / ".git";
  if (fs::is_regular_file(git_dir, ec)) {
    auto named = gitdir_from_file(folder);
    if (!named) return std::nullopt;
    git_dir = *named;
  }
  auto head = read_text_capped(git_dir / "HEAD", kSmallFileCap);
  if (!head) return std::nullopt;
  const std::string trimmed = util::trim(*head);
  if (trimmed.size() >= 5 && trimmed.starts_with("ref: ")) {
    // "ref: refs/heads/feature/x" gives "feature/x"; a ref outside refs/heads, such as
    // "refs/remotes/origin/main", stays whole.
    std::string_view rest = std::string_view(trimmed).substr(5);
    while (rest.starts_with("refs/heads/")) rest.remove_prefix(11);
    return std::string(rest);
  }
  // A detached HEAD holds a commit hash, shown by its first 7 characters.
  return util::cut_chars(trimmed, 7);
}

}  // namespace

PathInfo path_info(std::string_view raw) {
  const std::string path = util::trim(raw);
  PathInfo info;
  info.name = last_name(path);
  std::error_code ec;
  // Follows symbolic links, so a link to a folder counts as a folder and a broken link as missing.
  // The error_code form reports failures without throwing.
  const fs::file_status status = fs::status(path, ec);
  info.exists = !ec && fs::exists(status);
  info.is_dir = info.exists && fs::is_directory(status);
  if (info.is_dir) info.git_branch = head_branch(path);
  return info;
}

std::string path_info_json(const PathInfo& info) {
  util::OrderedJson out = util::OrderedJson::object();
  out["exists"] = info.exists;
  out["isDir"] = info.is_dir;
  out["name"] = info.name;
  // Without a branch the key stays, with null as its value.
  out["gitBranch"] = info.git_branch ? util::OrderedJson(*info.git_branch) : util::OrderedJson(nullptr);
  return util::dump_json(out);
}

}  // namespace vesk::desktop
