#pragma once

namespace vesk::core {

class CommandTable;

// Binds the application core's command bodies (settings, app info, windows).
void register_core_commands(CommandTable& table);

}  // namespace vesk::core
