#include "app/commands.hpp"

#include <filesystem>

#include "app/quick_sticky.hpp"
#include "app/settings_commands.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/args.hpp"
#include "core/reply.hpp"
#include "core/settings.hpp"
#include "core/windows.hpp"
#include "util/json.hpp"

namespace vesk::core {

void register_core_commands(CommandTable& t) {
  t.bind("settings_get", [](const Call& c) { return reply_json(serialize_settings(settings_get(*c.app.state()))); });
  t.bind("settings_set", [](const Call& c) {
    auto settings = req_arg<Settings>(c, "settings", read_settings);
    if (!settings) return reply_error(settings.error());
    return reply_with(settings_set(c.app, *c.app.state(), std::move(*settings)), serialize_settings);
  });
  t.bind("quick_open", [](const Call& c) {
    open_quick_window(c.app);
    return reply_null();
  });
  t.bind("sticky_open", [](const Call& c) {
    auto id = arg_string(c, "id");
    if (!id) return reply_error(id.error());
    return reply_unit(sticky_open(c.app, *id));
  });
  t.bind("sticky_close", [](const Call& c) {
    auto id = arg_string(c, "id");
    if (!id) return reply_error(id.error());
    sticky_close(c.app, *id);
    return reply_null();
  });
  t.bind("app_info", [](const Call& c) { return reply_json(app_info_json(*c.app.state())); });
}

}  // namespace vesk::core
