#pragma once

namespace vesk::core {
class CommandTable;
}

namespace vesk::backup {

// Binds this subsystem's command bodies.
void register_backup_commands(core::CommandTable& table);

}  // namespace vesk::backup
