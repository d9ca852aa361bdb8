#pragma once

namespace vesk::core {
class CommandTable;
}

namespace vesk::lockbox {

// Binds this subsystem's command bodies.
void register_lockbox_commands(core::CommandTable& table);

}  // namespace vesk::lockbox
