/*
 * Keeps one handler per command name and accepts only the names in kCommandNames. After
 * fill_placeholders, find succeeds for each of those names, bound or not.
 */
#include "core/command.hpp"

#include <cstdio>
#include <cstdlib>

#include "core/reply.hpp"

namespace vesk::core {

void CommandTable::bind(std::string_view name, Handler handler) {
  for (const auto& known : kCommandNames) {
    if (name == known.name) {
      // Where the command runs comes from the name list, not from the caller. Binding a name again
      // replaces its handler.
      commands_[std::string(name)] = CommandSpec{known.run, std::move(handler)};
      return;
    }
  }
  // A string_view need not end in NUL, so its length is passed along.
  std::fprintf(stderr, "binding an unknown command: %.*s\n", static_cast<int>(name.size()), name.data());
  std::abort();
}

const CommandSpec* CommandTable::find(const std::string& name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

void CommandTable::fill_placeholders() {
  for (const auto& known : kCommandNames) {
    if (commands_.count(known.name)) continue;
    std::string sentence = std::string(known.name) + " isn't available yet.";
    commands_[known.name] = CommandSpec{known.run, [sentence](const Call&) { return reply_error(error_message(sentence)); }};
  }
}

}  // namespace vesk::core
