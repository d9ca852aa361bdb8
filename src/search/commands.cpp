/*
 * Connects the search_all command to the search: the query is read before the limit, the first bad
 * argument ends the call with its error, and the hits are sent back as JSON.
 */
#include "search/commands.hpp"

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/args.hpp"
#include "core/command.hpp"
#include "core/reply.hpp"
#include "search/search.hpp"

namespace vesk::search {

using core::Call;
using core::reply_error;

void register_search_commands(core::CommandTable& t) {
  t.bind("search_all", [](const Call& c) {
    auto query = core::arg_string(c, "query");
    if (!query) return reply_error(query.error());
    auto limit = core::arg_u32(c, "limit");
    if (!limit) return reply_error(limit.error());
    return core::reply_with(search_all(c.app, *c.app.state(), *query, *limit), store::search_hits_to_json);
  });
}

}  // namespace vesk::search
