#pragma once
// Files and folders dragged from the desktop onto a window: their local paths go to the page as
// "vesk-window://file-drop" {paths}, and the view itself never opens them.

#include <string>
#include <vector>

namespace vesk::platform::gtk {

struct PageWindow;

// The local paths of a drop's URI list, in order; anything but a file: URI is left out.
std::vector<std::string> local_paths(const char* const* uris);

// The event's payload: {"paths": [...]}.
std::string file_drop_payload(const std::vector<std::string>& paths);

// Watches the window's view for drops. Main thread, once per window.
void watch_file_drops(PageWindow& window);

}  // namespace vesk::platform::gtk
