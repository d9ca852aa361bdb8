#pragma once
// Points HOME, XDG_*, CLAUDE_CONFIG_DIR and CODEX_HOME at folders inside a root, so that tests and
// benchmarks never touch the real home folder.

#include <filesystem>
#include <list>
#include <utility>

#include "testing/scoped_env.hpp"

namespace vesk::testing {

// The variables point into `root` while the object lives; tests hold one.
class IsolatedHome {
 public:
  explicit IsolatedHome(const std::filesystem::path& root) {
    for (const auto& [name, sub] : {std::pair{"HOME", "home"}, {"XDG_DATA_HOME", "home/.local/share"},
                                    {"XDG_CONFIG_HOME", "home/.config"}, {"XDG_CACHE_HOME", "home/.cache"},
                                    {"XDG_STATE_HOME", "home/.local/state"}, {"XDG_RUNTIME_DIR", "runtime"},
                                    {"CLAUDE_CONFIG_DIR", "home/.claude"}, {"CODEX_HOME", "home/.codex"}}) {
      std::filesystem::create_directories(root / sub);
      vars_.emplace_back(name, (root / sub).string());
    }
  }

 private:
  std::list<ScopedEnv> vars_;  // a list: ScopedEnv does not move
};

// For a whole program (a benchmark): the variables stay set until it ends.
inline void isolate_home(const std::filesystem::path& root) {
  static std::list<IsolatedHome> kept;
  kept.emplace_back(root);
}

}  // namespace vesk::testing
