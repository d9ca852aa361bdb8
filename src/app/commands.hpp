#pragma once

namespace vesk::core {
class CommandTable;
}

namespace vesk::app {

// Binds the application core's command bodies (settings, app info, windows).
void register_core_commands(core::CommandTable& table);

}  // namespace vesk::app
