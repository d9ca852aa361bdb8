#include "core/data_dir.hpp"

#include <cstdlib>
#include <filesystem>

namespace vesk::core {

Result<std::string> resolve_data_dir() {
  namespace fs = std::filesystem;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute()) return (fs::path(xdg) / kAppIdentifier).string();
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return fail(AppError::io("couldn't find the home folder: HOME is not set"));
  return (fs::path(home) / ".local" / "share" / kAppIdentifier).string();
}

}  // namespace vesk::core
