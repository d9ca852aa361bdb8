#include "agents/commands.hpp"

#include "core/command.hpp"

namespace vesk::agents {

void register_agent_commands(core::CommandTable&) {}

}  // namespace vesk::agents
