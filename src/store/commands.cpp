#include "store/commands.hpp"

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/args.hpp"
#include "core/command.hpp"
#include "core/reply.hpp"
#include "store/links.hpp"

namespace vesk::store {

using core::Call;
using core::reply_error;

void register_store_commands(core::CommandTable& t) {
  t.bind("link_add", [](const Call& c) {
    auto a = core::arg_string(c, "a");
    if (!a) return reply_error(a.error());
    auto b = core::arg_string(c, "b");
    if (!b) return reply_error(b.error());
    // Equal ids are refused before the database is touched.
    if (*a == *b) return reply_error(error_message("An item can't link to itself."));
    auto& state = *c.app.state();
    const auto now = c.app.now_ms();
    auto db = state.db.lock();
    return core::reply_unit(link_add(*db, std::move(*a), std::move(*b), now));
  });
  t.bind("link_remove", [](const Call& c) {
    auto a = core::arg_string(c, "a");
    if (!a) return reply_error(a.error());
    auto b = core::arg_string(c, "b");
    if (!b) return reply_error(b.error());
    auto db = c.app.state()->db.lock();
    return core::reply_unit(link_remove(*db, std::move(*a), std::move(*b)));
  });
  t.bind("links_list", [](const Call& c) {
    auto db = c.app.state()->db.lock();
    return core::reply_with(links_list(*db), links_to_json);
  });
  t.bind("db_info", [](const Call& c) { return core::reply_json(db_info_json(c.app.state()->db_path)); });
}

}  // namespace vesk::store
