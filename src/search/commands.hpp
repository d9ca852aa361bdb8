#pragma once

namespace vesk::core {
class CommandTable;
}

namespace vesk::store {

// Binds search_all, which reads items and agent sessions alike.
void register_search_commands(core::CommandTable& table);

}  // namespace vesk::store
