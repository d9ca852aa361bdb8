#pragma once
// The agent-file discovery behind `agent_files` and every save: the skills of every skill root, the
// instruction and settings files of the homes and of the working folders' projects, nested and auto
// memory, Claude commands and sub-agents, merged by resolved path. Reads only; never fails (problems
// become warnings). Runs on the calling thread and takes no lock.

#include <string>
#include <string_view>
#include <vector>

#include "agents/agent_file.hpp"
#include "agents/agent_homes.hpp"

namespace vesk::agents {

struct AgentFileList {
  std::vector<AgentFile> files;
  std::vector<SkillRoot> roots;
  std::vector<std::string> warnings;
};

AgentFileList discover_agent_files(const AgentHomes& homes, const std::vector<std::string>& cwds,
                                   bool include_project_instructions);

// The instruction files of one folder: CLAUDE.md, CLAUDE.local.md, AGENTS.override.md, AGENTS.md,
// agent.md, AGENT.md, the existing fallback names, then .claude/CLAUDE.md. With `include_missing`, a
// missing CLAUDE.md or AGENTS.md is listed with `exists` false.
std::vector<AgentFile> instruction_files_in(const std::string& folder, std::string_view scope,
                                            const std::vector<std::string>& fallback_names, bool include_missing);

std::string agent_file_list_json(const AgentFileList& list);

}  // namespace vesk::agents
