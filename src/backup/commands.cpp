/*
 * Connects the backup command names to handlers that take the arguments out of a call, run one
 * backup operation and turn its result into a reply. A bad argument is answered before the
 * operation starts. The handlers keep nothing between calls: those that need the backup folder
 * read it from the current settings each time.
 */
#include "backup/commands.hpp"

#include "backup/auto_backup.hpp"
#include "backup/backup_list.hpp"
#include "backup/export.hpp"
#include "backup/file_ops.hpp"
#include "backup/password.hpp"
#include "backup/restore.hpp"
#include "backup/writer.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/settings_owner.hpp"
#include "core/args.hpp"
#include "core/command.hpp"
#include "core/reply.hpp"
#include "lockbox/password_args.hpp"

namespace vesk::backup {
namespace {

using core::Call;
using core::Reply;

// The operations take null for "no password". The pointer leads into the optional, so that must be
// a named local that outlives the call.
const util::SecureString* ptr(const std::optional<util::SecureString>& p) { return p ? &*p : nullptr; }

Reply backup_now(const Call& c) {
  // One copy for the whole command, so the folder, the number to keep and the sealing choice
  // belong to the same settings.
  const core::Settings settings = core::SettingsOwner::now(*c.app.state());
  const auto folder = backup_folder(settings);
  if (!folder) return core::reply_error(error_message("Choose a folder to keep copies in first."));
  return core::reply_with(run_backup(c.app, *folder, settings.backup_keep, settings.backup_encrypted),
                          serialize_backup_entry);
}

Reply backup_list(const Call& c) {
  const auto folder = backup_folder(core::SettingsOwner::now(*c.app.state()));
  // Without a folder the list is simply empty, where backup_now answers the same state with an
  // error.
  if (!folder) return core::reply_json("[]");
  auto entries = list_backups(*folder);
  rank_future_last(entries, c.app.now_ms());
  return core::reply_json(serialize_backup_entries(entries));
}

Reply backup_export(const Call& c) {
  lockbox::PasswordArgs passwords(c, {"password"});  // wiped from the request whatever fails
  auto path = core::arg_path(c, "path");
  if (!path) return core::reply_error(path.error());
  auto password = passwords.optional("password");
  // Two layers: the outer one holds a failure to read the argument, the inner optional is empty
  // when no password was given, which is allowed.
  if (!password) return core::reply_error(password.error());
  return core::reply_unit(export_backup(c.app, *path, ptr(*password), system_file_ops()));
}

Reply backup_db(const Call& c) {
  auto dest = core::arg_path(c, "dest");
  if (!dest) return core::reply_error(dest.error());
  return core::reply_unit(copy_database(c.app, *dest, system_file_ops()));
}

Reply backup_set_password(const Call& c) {
  lockbox::PasswordArgs passwords(c, {"password"});
  auto password = passwords.optional("password");
  if (!password) return core::reply_error(password.error());
  return core::reply_unit(set_backup_password(c.app, ptr(*password)));
}

Reply backup_restore(const Call& c) {
  // Comes before the path is read, as in backup_export, so that a bad path does not skip the
  // wiping.
  lockbox::PasswordArgs passwords(c, {"password"});
  auto path = core::arg_path(c, "path");
  if (!path) return core::reply_error(path.error());
  auto password = passwords.optional("password");
  if (!password) return core::reply_error(password.error());
  return core::reply_unit(restore_backup(c.app, *path, ptr(*password), system_file_ops()));
}

}  // namespace

// The handlers are local to this source file, so these bindings are the only way to reach them
// from elsewhere.
void register_backup_commands(core::CommandTable& t) {
  t.bind("backup_now", backup_now);
  t.bind("backup_list", backup_list);
  t.bind("backup_export", backup_export);
  t.bind("backup_db", backup_db);
  t.bind("backup_set_password", backup_set_password);
  t.bind("backup_restore", backup_restore);
}

}  // namespace vesk::backup
