#include "platform/gtk/painting.hpp"

#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace vesk::platform::gtk {

namespace {
constexpr const char* kCpuPainting = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
}

bool wants_cpu_painting(bool has_render_node, bool set) { return !has_render_node && !set; }

bool has_render_node(std::string_view dri_dir) {
  DIR* dir = ::opendir(std::string(dri_dir).c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strncmp(entry->d_name, "renderD", 7) == 0) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

void choose_painting() {
  if (wants_cpu_painting(has_render_node(), std::getenv(kCpuPainting) != nullptr)) ::setenv(kCpuPainting, "1", 0);
}

}  // namespace vesk::platform::gtk
