#pragma once

namespace vesk::core {
class CommandTable;
}

namespace vesk::store {

// Binds this subsystem's command bodies.
void register_store_commands(core::CommandTable& table);

}  // namespace vesk::store
