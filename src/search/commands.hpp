#pragma once

namespace vesk::core {
class CommandTable;
}

namespace vesk::search {

// Binds search_all, which reads items and agent sessions alike.
void register_search_commands(core::CommandTable& table);

}  // namespace vesk::search
