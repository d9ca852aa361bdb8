#include <cstdio>
#include <cstdlib>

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

void core::CommandTable::bind(std::string_view name, core::Handler handler) {
  for (const auto& known : kCommandNames) {
    if (name == known.name) {
      commands_[std::string(name)] = core::CommandSpec{known.run, std::move(handler)};
      return;
    }
  }
  std::fprintf(stderr, "binding an unknown command: %.*s\n", static_cast<int>(name.size()), name.data());
  std::abort();
}

const core::CommandSpec* core::CommandTable::find(const std::string& name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

void core::CommandTable::fill_placeholders() {
  for (const auto& known : kCommandNames) {
    if (commands_.count(known.name)) continue;
    std::string sentence = std::string(known.name) + " isn't available yet.";
    commands_[known.name] = core::CommandSpec{known.run, [sentence](const core::Call&) { return core::reply_error(error_message(sentence)); }};
  }
}

const core::CommandTable& command_table() {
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
    t.fill_placeholders();
    return t;
  }();
  return table;
}

}  // namespace vesk::app
