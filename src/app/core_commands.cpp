/*
 * Adapts the application core's functions to the command table: the bodies take what they need
 * from the call, run the function that does the work and turn its outcome into a reply. An
 * argument that can't be read is answered as an error before any work starts.
 */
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

namespace vesk::app {

void register_core_commands(core::CommandTable& t) {
  t.bind("settings_get", [](const core::Call& c) { return core::reply_json(core::serialize_settings(settings_get(*c.app.state()))); });
  t.bind("settings_set", [](const core::Call& c) {
    auto settings = core::req_arg<core::Settings>(c, "settings", core::read_settings);
    if (!settings) return core::reply_error(settings.error());
    // `settings` is moved from and spent after this; the reply is written from what settings_set
    // returns.
    return core::reply_with(settings_set(c.app, *c.app.state(), std::move(*settings)), core::serialize_settings);
  });
  t.bind("quick_open", [](const core::Call& c) {
    // The page gets null even when the window could not be made.
    core::open_quick_window(c.app);
    return core::reply_null();
  });
  t.bind("sticky_open", [](const core::Call& c) {
    auto id = core::arg_string(c, "id");
    if (!id) return core::reply_error(id.error());
    return core::reply_unit(sticky_open(c.app, *id));
  });
  t.bind("sticky_close", [](const core::Call& c) {
    auto id = core::arg_string(c, "id");
    if (!id) return core::reply_error(id.error());
    sticky_close(c.app, *id);
    return core::reply_null();
  });
  t.bind("app_info", [](const core::Call& c) { return core::reply_json(app_info_json(*c.app.state())); });
}

}  // namespace vesk::app
