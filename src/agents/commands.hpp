#pragma once

namespace vesk::core {
class CommandTable;
}

namespace vesk::agents {

// Binds this subsystem's command bodies.
void register_agent_commands(core::CommandTable& table);

}  // namespace vesk::agents
