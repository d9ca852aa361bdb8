#pragma once

namespace vesk::core {
class CommandTable;
}

namespace vesk::app {

// The table built once with every subsystem's bodies.
const core::CommandTable& command_table();

}  // namespace vesk::app
