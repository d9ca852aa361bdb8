#pragma once
// Binds the app-lock commands: unlock, PIN, lock, touch and configuration changes.

namespace vesk::core {
class CommandTable;
}

namespace vesk::lockbox {

void register_app_lock_commands(core::CommandTable& t);

}  // namespace vesk::lockbox
