#pragma once

namespace vesk::core {
class CommandTable;
}

namespace vesk::lockbox {

// Binds the lockbox tools: vault_totp, vault_totp_check, vault_health, vault_import,
// import_read_file, import_read_bytes and import_delete_file.
void register_lockbox_tool_commands(core::CommandTable& table);

}  // namespace vesk::lockbox
