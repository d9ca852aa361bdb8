/*
 * Binds the desktop command names to short bodies of one shape: read the arguments, answer the
 * first bad one with its error, fetch the settings needed, then hand over to the function that
 * does the work and turn its result into the reply. Nothing is launched or opened before the
 * arguments have been read. Settings are looked up on each call, so a changed terminal or editor
 * counts from the next launch on.
 */
#include "desktop/commands.hpp"

#include "agents/codex_history.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/args.hpp"
#include "core/command.hpp"
#include "core/reply.hpp"
#include "core/settings_owner.hpp"
#include "desktop/inspect_commands.hpp"
#include "desktop/launch_agents.hpp"
#include "desktop/launch_editor.hpp"
#include "desktop/launch_terminal.hpp"
#include "desktop/opening.hpp"
#include "platform/program_lookup.hpp"

namespace vesk::desktop {
namespace {

// launch_claude and launch_codex: the settings copied, the mode checked, then the launch.
core::Reply launch_agent(const core::Call& c, bool codex) {
  auto path = core::arg_path(c, "path");
  if (!path) return core::reply_error(path.error());
  auto mode_text = core::arg_string(c, "mode");
  if (!mode_text) return core::reply_error(mode_text.error());
  auto session = core::opt_string(c, "session");
  if (!session) return core::reply_error(session.error());
  auto title = core::opt_string(c, "title");
  if (!title) return core::reply_error(title.error());
  // Taken once, so the whole launch works from a single set of values.
  const LaunchSettings settings = launch_settings(core::SettingsOwner::now(*c.app.state()));
  // Mode and session are judged together, so the session has to be read first even though it is
  // optional.
  auto mode = parse_launch_mode(*mode_text, *session);
  if (!mode) return core::reply_error(mode.error());
  Launcher launcher = system_launcher(c.app.platform().processes);
  // The flag matters only here; both agents share every check above.
  return core::reply_unit(codex ? launch_codex(launcher, *path, settings, *mode, *title)
                                : launch_claude(launcher, *path, settings, *mode, *title));
}

}  // namespace

void register_desktop_commands(core::CommandTable& t) {
  // Adds the inspect commands to the same table, so a caller needs just this one registration.
  register_inspect_commands(t);
  t.bind("detect_tools", [](const core::Call& c) {
    const std::string terminal = core::SettingsOwner::field(*c.app.state(), &core::Settings::terminal);
    // Tools are looked up by name on PATH, except Codex: its finder ignores the name it is given
    // and asks find_codex_cli instead.
    const platform::FindFn find = [](std::string_view name) { return platform::find_on_path(name); };
    const platform::FindFn codex = [](std::string_view) { return agents::find_codex_cli(); };
    return core::reply_json(platform::detect_tools_json(terminal, find, codex));
  });
  t.bind("launch_terminal", [](const core::Call& c) {
    auto path = core::arg_path(c, "path");
    if (!path) return core::reply_error(path.error());
    auto title = core::opt_string(c, "title");
    if (!title) return core::reply_error(title.error());
    // Reads just the one field, as no agent settings are needed for a bare terminal.
    const std::string terminal = core::SettingsOwner::field(*c.app.state(), &core::Settings::terminal);
    Launcher launcher = system_launcher(c.app.platform().processes);
    return core::reply_unit(launch_in_terminal(launcher, *path, terminal, std::nullopt, *title));
  });
  // Both names go to one body, so a change to its argument checks affects both commands.
  t.bind("launch_claude", [](const core::Call& c) { return launch_agent(c, false); });
  t.bind("launch_codex", [](const core::Call& c) { return launch_agent(c, true); });
  t.bind("launch_editor", [](const core::Call& c) {
    auto path = core::arg_path(c, "path");
    if (!path) return core::reply_error(path.error());
    const std::string editor = core::SettingsOwner::field(*c.app.state(), &core::Settings::editor_path);
    Launcher launcher = system_launcher(c.app.platform().processes);
    return core::reply_unit(launch_editor(launcher, *path, editor));
  });
  t.bind("open_url", [](const core::Call& c) {
    // Read as a plain string, since a URL is no file path; the path commands below use arg_path
    // instead.
    auto url = core::arg_string(c, "url");
    if (!url) return core::reply_error(url.error());
    return core::reply_unit(open_url(c.app.platform().opener, *url));
  });
  t.bind("open_path", [](const core::Call& c) {
    auto path = core::arg_path(c, "path");
    if (!path) return core::reply_error(path.error());
    return core::reply_unit(open_path(c.app.platform().opener, *path));
  });
  t.bind("reveal_path", [](const core::Call& c) {
    auto path = core::arg_path(c, "path");
    if (!path) return core::reply_error(path.error());
    return core::reply_unit(reveal_path(c.app.platform().opener, *path));
  });
  t.bind("clipboard_write", [](const core::Call& c) {
    auto text = core::arg_string(c, "text");
    if (!text) return core::reply_error(text.error());
    return core::reply_unit(clipboard_write(c.app.platform().clipboard, *text));
  });
}

}  // namespace vesk::desktop
