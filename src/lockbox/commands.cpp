/*
 * Binds the vault commands and the security status to handlers that read their passwords through
 * PasswordArgs, call the lockbox function on the app's state and clock, and turn its Result into a
 * reply. A bad argument returns its error before the lockbox function is called, so such a request
 * changes no vault state.
 */
#include "lockbox/commands.hpp"

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/command.hpp"
#include "core/lockbox_copies.hpp"
#include "core/reply.hpp"
#include "lockbox/password_args.hpp"
#include "lockbox/security_status.hpp"
#include "lockbox/vault_commands.hpp"

namespace vesk::lockbox {
namespace {

using core::Call;

core::Reply vault_reply(Result<core::VaultStatus>&& status) {
  return core::reply_with(std::move(status), vault_status_to_json);
}

}  // namespace

void register_lockbox_commands(core::CommandTable& t) {
  t.bind("vault_setup", [](const Call& c) {
    PasswordArgs args(c, {"password"});
    auto password = args.required("password");
    if (!password) return core::reply_error(password.error());
    return vault_reply(vault_setup(*c.app.state(), c.app.platform().clock, *password));
  });
  t.bind("vault_unlock", [](const Call& c) {
    PasswordArgs args(c, {"password"});
    auto password = args.required("password");
    if (!password) return core::reply_error(password.error());
    return vault_reply(vault_unlock(*c.app.state(), c.app.platform().clock, *password));
  });
  t.bind("vault_lock",
         [](const Call& c) {
           // The result is held back until the pending clipboard copies are cleared, so they are
           // cleared even when locking returns an error.
           auto status = vault_lock(*c.app.state(), c.app.platform().clock);
           core::clear_pending_copies(c.app.platform().clipboard);
           return vault_reply(std::move(status));
         });
  t.bind("vault_status",
         [](const Call& c) { return vault_reply(vault_status_of(*c.app.state(), c.app.platform().clock)); });
  t.bind("vault_change_password", [](const Call& c) {
    // Both names are given before either is read, so `args` knows about `next` even if a bad
    // `current` returns early.
    PasswordArgs args(c, {"current", "next"});
    auto current = args.required("current");
    if (!current) return core::reply_error(current.error());
    auto next = args.required("next");
    if (!next) return core::reply_error(next.error());
    return vault_reply(vault_change_password(*c.app.state(), c.app.platform().clock, *current, *next));
  });
  t.bind("security_status", [](const Call& c) {
    return core::reply_with(security_status_of(*c.app.state(), c.app.platform().clock),
                            security_status_to_json);
  });
}

}  // namespace vesk::lockbox
