/*
 * Turns a command's text from the page into a dispatcher call, and the reply back into the page's
 * form. Arguments are parsed first, so bad ones are refused before the lock gate or the lookup.
 */
#include "app/page_commands.hpp"

#include <fmt/format.h>

#include "app/dispatcher.hpp"
#include "util/json.hpp"

namespace vesk::app {

void handle_page_command(core::App& app, const std::string& window, const std::string& name, const std::string& args_json,
                         PageRespond respond) {
  nlohmann::json args = nlohmann::json::object();
  if (!args_json.empty()) {
    auto parsed = util::parse_secret_json(args_json, /*refuse_duplicate_keys=*/true);
    if (!parsed || !parsed->is_object()) {
      respond(false, util::json_quote(fmt::format("Bad data: the arguments of {} must be a JSON object", name)), nullptr);
      return;
    }
    args = std::move(*parsed);
  }
  // `respond` is copied into the lambda because it is needed again below: dispatch returns false
  // without having answered.
  const bool known = dispatch(
      app, name, std::move(args), window,
      [respond](core::Reply r) { respond(r.ok, std::move(r.body), std::move(r.pieces)); }, /*keep_pieces=*/true);
  if (!known) respond(false, util::json_quote(fmt::format("Command {} not found", name)), nullptr);
}

}  // namespace vesk::app
