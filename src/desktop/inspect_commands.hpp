#pragma once

namespace vesk::core {
class CommandTable;
}

namespace vesk::desktop {

// Binds the inspection commands: favicon_get, git_info and path_info.
void register_inspect_commands(core::CommandTable& table);

}  // namespace vesk::desktop
