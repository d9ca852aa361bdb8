#include "backup/commands.hpp"

#include "core/command.hpp"

namespace vesk::backup {

void register_backup_commands(core::CommandTable&) {}

}  // namespace vesk::backup
