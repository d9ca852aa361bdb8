#include "lockbox/commands.hpp"

#include "core/command.hpp"

namespace vesk::lockbox {

void register_lockbox_commands(core::CommandTable&) {}

}  // namespace vesk::lockbox
