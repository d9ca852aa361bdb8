#pragma once
// The application handle: platform services, the runtime and the managed states.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pass.hpp"
#include "platform/platform.hpp"
#include "util/guarded.hpp"

namespace vesk::agents {
class Sessions;
}

namespace vesk::core {

struct AppState;
class Runtime;
class SettingsOwner;

// Ids of the registered global shortcuts; none when not registered.
struct ShortcutIds {
  std::optional<std::uint32_t> main;
  std::optional<std::uint32_t> quick;
};

// One resumable session in the tray menu.
struct RecentSession {
  std::string cwd;
  std::string id;
  std::string label;
  std::string tool;
};

class App {
 public:
  App(platform::Platform platform, Runtime& runtime);
  ~App();

  platform::Platform& platform() { return platform_; }
  platform::Shell& shell() { return platform_.shell; }
  std::int64_t now_ms();
  Runtime& runtime() { return runtime_; }

  // Null until setup registers it. Registering a second one keeps the first.
  AppState* state() { return state_ptr_.load(std::memory_order_acquire); }
  void manage_state(std::unique_ptr<AppState> state);

  // Managed by setup; until then `shortcut_ids()` holds none and nothing is stored.
  util::Guarded<std::optional<ShortcutIds>>& shortcut_ids(Pass<SettingsOwner>) { return shortcut_ids_; }
  util::Guarded<std::optional<std::vector<RecentSession>>>& recent_sessions(Pass<agents::Sessions>) { return recent_sessions_; }

 private:
  platform::Platform platform_;
  Runtime& runtime_;
  std::unique_ptr<AppState> state_;
  std::atomic<AppState*> state_ptr_{nullptr};
  util::Guarded<std::optional<ShortcutIds>> shortcut_ids_;
  util::Guarded<std::optional<std::vector<RecentSession>>> recent_sessions_;
};

}  // namespace vesk::core
