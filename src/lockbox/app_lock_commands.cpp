/*
 * Binds the app-lock commands to handlers that read the arguments, run the matching lockbox
 * function and turn its result into a reply. A handler stops at the first bad argument and answers
 * with that error, so the lockbox function runs only on complete input. Except for app_touch,
 * success is answered with the security status, which spares the caller a second request.
 */
#include "lockbox/app_lock_commands.hpp"

#include "core/app.hpp"
#include "core/args.hpp"
#include "core/command.hpp"
#include "core/keys.hpp"
#include "core/reply.hpp"
#include "lockbox/app_unlock.hpp"
#include "lockbox/password_args.hpp"
#include "lockbox/pin.hpp"
#include "lockbox/security_configure.hpp"

namespace vesk::lockbox {
namespace {

using core::Call;

core::Reply status_reply(Result<core::SecurityStatus>&& status) {
  return core::reply_with(std::move(status), security_status_to_json);
}

}  // namespace

void register_app_lock_commands(core::CommandTable& t) {
  t.bind("app_unlock", [](const Call& c) {
    PasswordArgs args(c, {"password"});
    auto password = args.required("password");
    if (!password) return core::reply_error(password.error());
    return status_reply(app_unlock(*c.app.state(), c.app.platform().clock, *password));
  });
  t.bind("pin_set", [](const Call& c) {
    // Both secrets are named up front, so the PIN too leaves the request before a missing password
    // can end the call.
    PasswordArgs args(c, {"password", "pin"});
    auto password = args.required("password");
    if (!password) return core::reply_error(password.error());
    auto pin = args.required("pin");
    if (!pin) return core::reply_error(pin.error());
    return status_reply(pin_set(*c.app.state(), c.app.platform().clock, *password, *pin));
  });
  t.bind("app_unlock_pin", [](const Call& c) {
    PasswordArgs args(c, {"pin"});
    auto pin = args.required("pin");
    if (!pin) return core::reply_error(pin.error());
    return status_reply(app_unlock_pin(*c.app.state(), c.app.platform().clock, *pin));
  });
  t.bind("pin_clear",
         [](const Call& c) { return status_reply(pin_clear(*c.app.state(), c.app.platform().clock)); });
  t.bind("app_lock", [](const Call& c) { return status_reply(app_lock(c.app)); });
  t.bind("app_touch", [](const Call& c) {
    // There is no result to report, so the reply is null and not a status.
    core::Keys::touch(*c.app.state(), c.app.platform().clock);
    return core::reply_null();
  });
  t.bind("security_configure", [](const Call& c) {
    // The password leaves the request before anything else can fail.
    PasswordArgs args(c, {"password"});
    auto config = core::req_arg<core::LockConfig>(c, "config", core::read_lock_config);
    if (!config) return core::reply_error(config.error());
    auto password = args.optional("password");
    if (!password) return core::reply_error(password.error());
    // The outer layer of password is a failed read, already handled; the inner one is empty when
    // none was given. That becomes a null pointer, and security_configure decides what a change
    // without a password may do. The pointer refers to the local value, so it is good only during
    // this call.
    return status_reply(security_configure(c.app, *config, *password ? &**password : nullptr));
  });
}

}  // namespace vesk::lockbox
