/*
 * Exposes the two lockbox operations as named commands. Each handler reads its string arguments in
 * turn, answers with an error reply at the first one it can't read, and otherwise turns the
 * operation's Result into a reply.
 */
#include "lockbox/secret_commands.hpp"

#include "core/args.hpp"
#include "core/command.hpp"
#include "core/reply.hpp"
#include "lockbox/secret_copy.hpp"
#include "lockbox/secret_load.hpp"

namespace vesk::lockbox {

void register_secret_commands(core::CommandTable& t) {
  t.bind("vault_reveal", [](const core::Call& c) {
    auto id = core::arg_string(c, "id");
    if (!id) return core::reply_error(id.error());
    return core::reply_with(vault_reveal(c.app, *id), [](std::string& body) { return std::move(body); });
  });
  t.bind("vault_copy", [](const core::Call& c) {
    auto id = core::arg_string(c, "id");
    if (!id) return core::reply_error(id.error());
    auto field = core::arg_string(c, "field");
    if (!field) return core::reply_error(field.error());
    // The body is the delay in decimal: "30" for a clear after 30 seconds, "0" when no clear will
    // follow.
    return core::reply_with(vault_copy(c.app, *id, *field), [](std::uint32_t s) { return std::to_string(s); });
  });
}

}  // namespace vesk::lockbox
