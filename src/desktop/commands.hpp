#pragma once

namespace vesk::core {
class CommandTable;
}

namespace vesk::desktop {

// Binds this subsystem's command bodies.
void register_desktop_commands(core::CommandTable& table);

}  // namespace vesk::desktop
