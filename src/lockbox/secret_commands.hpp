#pragma once

namespace vesk::core {
class CommandTable;
}

namespace vesk::lockbox {

// Binds vault_reveal and vault_copy.
void register_secret_commands(core::CommandTable& table);

}  // namespace vesk::lockbox
