/*
 * Compares an export target with the live database and its side files by spelling, then by
 * resolved path, then by device and inode, and refuses it on the first match.
 */
#include "backup/target_check.hpp"

#include <sys/stat.h>

namespace vesk::backup {
namespace fs = std::filesystem;

namespace {

// Links and ".." resolved as far as the path exists, the rest normalised lexically.
fs::path resolved(const fs::path& path) {
  // With an error code these calls don't throw; a path that can't be resolved is compared by its
  // spelling.
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) absolute = path;
  fs::path canonical = fs::weakly_canonical(absolute, ec);
  return ec ? absolute.lexically_normal() : canonical;
}

// Catches hard links, which no path comparison can. A target that doesn't exist yet matches
// nothing here.
bool same_file(const fs::path& a, const fs::path& b) {
  struct stat sa{}, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

Status refuse_live_database(const std::string& db_path, const fs::path& target) {
  const fs::path wanted = resolved(target);
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const fs::path live = db_path + suffix;
    if (target.lexically_normal() == live.lexically_normal() || wanted == resolved(live) || same_file(target, live))
      return fail_message(kPickAnotherPlace);
  }
  return {};
}

}  // namespace vesk::backup
