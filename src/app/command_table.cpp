/*
 * Builds the one command table the dispatcher looks names up in. The subsystems bind their bodies
 * into a local table, names left over get placeholders, and the finished table is kept as a const
 * static.
 */
#include "app/command_table.hpp"

#include "agents/agent_file_commands.hpp"
#include "agents/commands.hpp"
#include "app/commands.hpp"
#include "backup/commands.hpp"
#include "core/command.hpp"
#include "core/reply.hpp"
#include "desktop/commands.hpp"
#include "desktop/file_commands.hpp"
#include "lockbox/app_lock_commands.hpp"
#include "lockbox/commands.hpp"
#include "lockbox/secret_commands.hpp"
#include "lockbox/tools_commands.hpp"
#include "search/commands.hpp"
#include "store/commands.hpp"

namespace vesk::app {

const core::CommandTable& command_table() {
  // A function-local static is initialised once even if threads race here, and lasts until the
  // process ends.
  static const core::CommandTable table = [] {
    core::CommandTable t;
    register_core_commands(t);
    store::register_store_commands(t);
    search::register_search_commands(t);
    lockbox::register_lockbox_commands(t);
    lockbox::register_secret_commands(t);
    lockbox::register_lockbox_tool_commands(t);
    lockbox::register_app_lock_commands(t);
    backup::register_backup_commands(t);
    agents::register_agent_commands(t);
    agents::register_agent_file_commands(t);
    desktop::register_desktop_commands(t);
    desktop::register_file_commands(t);
    // Comes last, so that only names no register call has bound get the "isn't available yet."
    // body.
    t.fill_placeholders();
    return t;
  }();
  return table;
}

}  // namespace vesk::app
