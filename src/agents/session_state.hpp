#pragma once
// The agent-session caches held in AppState. Filled in by the session scanners.

#include <string>
#include <vector>

namespace vesk::agents {

struct ClaudeState {};

struct CodexHistory {
  std::vector<std::string> warnings;
};

}  // namespace vesk::agents
