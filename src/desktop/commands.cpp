#include "desktop/commands.hpp"

#include "core/command.hpp"

namespace vesk::desktop {

void register_desktop_commands(core::CommandTable&) {}

}  // namespace vesk::desktop
