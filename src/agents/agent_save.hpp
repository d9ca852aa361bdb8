#pragma once
// Saving an edited agent file and creating a skill. Nothing the page sends is trusted: a save needs a
// path that a fresh discovery lists as writable Markdown and a file that still holds what the editor
// loaded; a skill goes only into a writable skill root. Both hold `lock` for the whole call. A failure
// leaves the target as it was and no new skill folder behind.

#include <optional>
#include <string>
#include <vector>

#include "agents/agent_file.hpp"
#include "agents/agent_homes.hpp"
#include "agents/write_lock.hpp"
#include "core/error.hpp"

namespace vesk::agents {

struct SaveRequest {
  std::string path;
  std::string content;
  std::optional<std::string> expected;  // none: the file did not exist when loaded
  std::vector<std::string> cwds;
  bool include_project_instructions = false;
};

// The listed entry with fresh size and modified time. Fails with the sentences of the save table
// ("Keep Markdown files under 4 MB.", "Only discovered skills and instruction files can be edited
// here.", ...) or those of the safe-write helpers.
[[nodiscard]] Result<AgentFile> save_agent_file(const AgentHomes& homes, const SaveRequest& request, WriteLock& lock);

struct SkillRequest {
  std::string base;
  std::string name;
  std::string description;
  std::string content;
  std::vector<std::string> cwds;
};

// The new SKILL.md's entry. Fails with the sentences of the creation table or of the helpers.
[[nodiscard]] Result<AgentFile> create_agent_skill(const AgentHomes& homes, const SkillRequest& request, WriteLock& lock);

}  // namespace vesk::agents
