#include "core/data_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vesk::core {

namespace {

// An XDG base folder: the variable when it holds an absolute path, else `fallback` under HOME.
Result<std::string> xdg_folder(const char* variable, const std::filesystem::path& fallback) {
  namespace fs = std::filesystem;
  const char* xdg = std::getenv(variable);
  if (xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute()) return (fs::path(xdg) / kAppIdentifier).string();
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return fail(AppError::io("couldn't find the home folder: HOME is not set"));
  return (fs::path(home) / fallback / kAppIdentifier).string();
}

}  // namespace

Result<std::string> resolve_data_dir() { return xdg_folder("XDG_DATA_HOME", std::filesystem::path(".local") / "share"); }

Result<std::string> resolve_cache_dir() { return xdg_folder("XDG_CACHE_HOME", ".cache"); }

Status prepare_data_dir(const std::string& dir, const std::string& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail(AppError::io(ec.message()));
  // Tightening is best effort: a folder on a file system without modes still works.
  (void)::chmod(dir.c_str(), 0700);
  const std::string db = (fs::path(dir) / file).string();
  const int fd = ::open(db.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) {
    (void)::fchmod(fd, 0600);
    ::close(fd);
  }
  for (const char* suffix : {"-wal", "-shm"}) (void)::chmod((db + suffix).c_str(), 0600);
  return {};
}

}  // namespace vesk::core
