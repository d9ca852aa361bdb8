#pragma once
// Points HOME, XDG_*, CLAUDE_CONFIG_DIR and CODEX_HOME at folders inside a root, so that tests and
// benchmarks never touch the real home folder.

#include <stdlib.h>

#include <filesystem>
#include <utility>

namespace vesk::testing {

inline void isolate_home(const std::filesystem::path& root) {
  for (const auto& [name, sub] : {std::pair{"HOME", "home"}, {"XDG_DATA_HOME", "home/.local/share"},
                                  {"XDG_CONFIG_HOME", "home/.config"}, {"XDG_CACHE_HOME", "home/.cache"},
                                  {"XDG_STATE_HOME", "home/.local/state"}, {"XDG_RUNTIME_DIR", "runtime"},
                                  {"CLAUDE_CONFIG_DIR", "home/.claude"}, {"CODEX_HOME", "home/.codex"}}) {
    std::filesystem::create_directories(root / sub);
    ::setenv(name, (root / sub).c_str(), 1);
  }
}

}  // namespace vesk::testing
