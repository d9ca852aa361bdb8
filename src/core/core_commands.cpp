/*
 * Binds the handlers that read and change the settings and report the app's information. They
 * dereference App::state(), which is null until manage_state has run, so the state must be
 * registered before a command is dispatched.
 */
#include "core/commands.hpp"

#include <filesystem>

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/args.hpp"
#include "core/reply.hpp"
#include "core/settings.hpp"
#include "core/settings_commands.hpp"
#include "util/json.hpp"

namespace vesk::core {

void register_core_commands(CommandTable& t) {
  t.bind("settings_get", [](const Call& c) { return reply_json(serialize_settings(settings_get(*c.app.state()))); });
  t.bind("settings_set", [](const Call& c) {
    auto settings = req_arg<Settings>(c, "settings", read_settings);
    // A missing or malformed argument ends here, before settings_set is called.
    if (!settings) return reply_error(settings.error());
    return reply_with(settings_set(c.app, *c.app.state(), std::move(*settings)), serialize_settings);
  });
  t.bind("app_info", [](const Call& c) { return reply_json(app_info_json(*c.app.state())); });
}

}  // namespace vesk::core
