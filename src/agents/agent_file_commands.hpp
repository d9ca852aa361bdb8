#pragma once

namespace vesk::core {
class CommandTable;
}

namespace vesk::agents {

// Binds `agent_files`, `agent_file_save`, `agent_skill_create` and `claude_context`.
void register_agent_file_commands(core::CommandTable& table);

}  // namespace vesk::agents
