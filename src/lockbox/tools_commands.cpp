/*
 * Connects the tool commands to the functions that do the work. Each handler reads its arguments
 * first and replies with the error at once if one is bad, so the work starts only on arguments
 * that were read. Results then become JSON, null or plain text. Arguments and file contents that
 * carry secrets are taken out of the request or wiped on the way through.
 */
#include "lockbox/tools_commands.hpp"

#include "core/app.hpp"
#include "core/args.hpp"
#include "core/command.hpp"
#include "core/reply.hpp"
#include "lockbox/health.hpp"
#include "lockbox/import.hpp"
#include "lockbox/import_read.hpp"
#include "lockbox/password_args.hpp"
#include "lockbox/totp.hpp"

namespace vesk::lockbox {
namespace {

using core::Call;

// Takes the result as an rvalue because it wipes the text in place; the reply has to be built
// first, as the wipe destroys its source.
core::Reply text_reply(Result<std::string>&& text) {
  if (!text) return core::reply_error(text.error());
  core::Reply reply = core::reply_string(*text);
  util::wipe_string(*text);
  return reply;
}

// The entries carry passwords: they leave the request as they are read, and what stays is wiped.
Result<std::vector<ImportEntry>> take_entries(const Call& c) {
  if (c.args.is_object()) {
    // The dispatcher owns the request as a mutable value; the call only sees it as const.
    auto& args = const_cast<nlohmann::json&>(c.args);
    auto it = args.find("entries");
    // An explicit null is treated like an absent key and ends in the same "missing" error below.
    if (it != args.end() && !it->is_null()) {
      auto entries = take_import_entries(*it);
      if (!entries) return fail(core::invalid_args(c, "entries", entries.error()));
      return std::move(*entries);
    }
  }
  return fail(core::invalid_args(c, "entries", "command " + c.name + " missing required key entries"));
}

}  // namespace

void register_lockbox_tool_commands(core::CommandTable& t) {
  t.bind("vault_totp", [](const Call& c) {
    auto id = core::arg_string(c, "id");
    if (!id) return core::reply_error(id.error());
    auto code = vault_totp(c.app, *id);
    if (!code) return core::reply_error(code.error());
    // An entry without a seed isn't an error: it replies null, which the caller can tell from a
    // seed that can't be read.
    return *code ? core::reply_json(totp_code_to_json(**code)) : core::reply_null();
  });
  t.bind("vault_totp_check", [](const Call& c) {
    // A seed is a secret too: it leaves the request as soon as it is read.
    PasswordArgs args(c, {"secret"});
    auto seed = args.required("secret");
    if (!seed) return core::reply_error(seed.error());
    // A seed that can't be parsed still gives a normal reply, with "ok" false and the other fields
    // null.
    return core::reply_json(totp_check_to_json(parse_totp(seed->view())));
  });
  t.bind("vault_health", [](const Call& c) { return core::reply_with(vault_health(c.app), health_to_json); });
  t.bind("vault_import", [](const Call& c) {
    auto entries = take_entries(c);
    if (!entries) return core::reply_error(entries.error());
    // The entries are moved on, so the handler keeps no second copy of the passwords. The count,
    // as bare digits, is already valid JSON.
    return core::reply_with(vault_import(c.app, std::move(*entries)),
                            [](std::size_t n) { return std::to_string(n); });
  });
  t.bind("import_read_file", [](const Call& c) {
    auto path = core::arg_path(c, "path");
    if (!path) return core::reply_error(path.error());
    return text_reply(ImportFiles::read_file(*c.app.state(), *path));
  });
  t.bind("import_read_bytes", [](const Call& c) {
    auto path = core::arg_path(c, "path");
    if (!path) return core::reply_error(path.error());
    return text_reply(ImportFiles::read_bytes(*c.app.state(), *path));
  });
  t.bind("import_delete_file", [](const Call& c) {
    auto path = core::arg_path(c, "path");
    if (!path) return core::reply_error(path.error());
    // Unlike the two readers, deletion is also told which path style the platform uses.
    return core::reply_unit(ImportFiles::delete_file(*c.app.state(), *path, native_path_style()));
  });
}

}  // namespace vesk::lockbox
