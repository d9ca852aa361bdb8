#include "desktop/commands.hpp"

#include "agents/codex_history.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/command.hpp"
#include "core/args.hpp"
#include "core/reply.hpp"
#include "desktop/path_info.hpp"
#include "desktop/program_lookup.hpp"

namespace vesk::desktop {

void register_desktop_commands(core::CommandTable& t) {
  t.bind("detect_tools", [](const core::Call& c) {
    const std::string terminal = c.app.state()->settings.lock()->terminal;
    const FindFn find = [](std::string_view name) { return find_on_path(name); };
    const FindFn codex = [](std::string_view) { return agents::find_codex_cli(); };
    return core::reply_json(detect_tools_json(terminal, find, codex));
  });
  t.bind("path_info", [](const core::Call& c) {
    auto path = core::arg_string(c, "path");
    if (!path) return core::reply_error(path.error());
    return core::reply_json(path_info_json(path_info(*path)));
  });
}

}  // namespace vesk::desktop
