#pragma once
// What a press of a registered global shortcut does.

#include <cstdint>

namespace vesk::core {

class App;

// Main thread. Releases do nothing. The quick-access id opens the quick window; the main id
// hides `main` when it is visible, focused and not minimised (locking when lockOnHide is on),
// else shows and focuses it.
void on_global_shortcut(App& app, std::uint32_t id, bool pressed);

}  // namespace vesk::core
