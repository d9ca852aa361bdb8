#include "backup/restore.hpp"

#include <cstdio>
#include <mutex>

#include "backup/auto_backup.hpp"
#include "backup/restore_open.hpp"
#include "backup/swap.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/db.hpp"
#include "core/events.hpp"
#include "core/keys.hpp"
#include "core/settings.hpp"
#include "core/settings_owner.hpp"
#include "core/shortcuts.hpp"
#include "lockbox/security_load.hpp"
#include "store/items.hpp"

namespace vesk::backup {
namespace {

// Everything derived from the database, replaced while the key-change mutex is still held so no
// command seals rows of the restored file with the previous file's data key.
core::Settings reload_state(core::App& app, core::AppState& state) {
  core::Settings settings;
  core::SecurityState security;
  store::Items::with_db(state, [&](core::Db& db) {
    settings = core::load_settings(db);
    security = lockbox::load_security_state(app.platform(), db);
  });
  core::Keys::restored(state, std::move(security), settings.auto_lock_minutes);
  core::SettingsOwner::reset(state, settings);
  return settings;
}

void apply_to_windows(core::App& app, core::AppState& state, const core::Settings& settings) {
  if (auto ok = core::register_shortcuts(app, settings); !ok) std::fprintf(stderr, "%s\n", ok.error().text().c_str());
  const bool protect = core::Keys::lock_config(state).content_protection;
  core::apply_content_protection(app, protect);
}

}  // namespace

Status restore_backup(core::App& app, const std::string& path, const util::SecureString* password, FileOps& ops) {
  core::AppState& state = *app.state();
  // Restores share vesk.db.restore and .bak: one at a time, from writing the copy to the swap.
  static std::mutex one_restore;
  std::lock_guard<std::mutex> serial(one_restore);
  const SwapPaths paths = swap_paths(state.db_path);
  {
    auto file = read_backup_file(path);
    if (!file) return fail(file.error());
    auto database = open_backup(file->span(), password);
    if (!database) return fail(database.error());
    file->clear();
    if (auto ok = write_verified_copy(ops, paths.restore, *database); !ok) return ok;
  }

  core::Settings settings;
  {
    // Replaces the app data key: serialised with the key-changing commands, taken first.
    const core::KeyChange keys = core::Keys::change_keys(state);
    SwapOutcome swapped = store::Items::with_db(
        state, [&](core::Db& live) { return swap_database(paths, live, ops, app.now_ms()); });
    if (swapped.placeholder_left) lock_auto_backup_state()->halted = true;
    if (!swapped.status) return swapped.status;
    settings = reload_state(app, state);
  }
  apply_to_windows(app, state, settings);
  {
    auto autos = lock_auto_backup_state();
    autos->initialized = true;
    autos->last_total_changes = -1;
  }
  core::emit_all(app, "vesk://restored");
  return {};
}

}  // namespace vesk::backup
