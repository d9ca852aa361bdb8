/*
 * Brings a program from an empty App to a running one: it prepares the data folder, opens the
 * database, loads what is stored there and hands it all to AppState. Shortcuts, tray and worker
 * threads come after that, since they act on an app whose state is in place. Trouble with old bin
 * entries or shortcuts is printed and start-up goes on, while other failures are returned.
 */
#include "app/setup.hpp"

#include <cstdio>
#include <filesystem>

#include "agents/session_state.hpp"
#include "agents/sessions.hpp"
#include "app/tray.hpp"
#include "app/worker_threads.hpp"
#include "backup/snapshot.hpp"
#include "backup/swap.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/data_dir.hpp"
#include "core/db.hpp"
#include "core/key_state.hpp"
#include "core/settings.hpp"
#include "core/settings_owner.hpp"
#include "core/settings_state.hpp"
#include "core/shortcuts.hpp"
#include "lockbox/import_state.hpp"
#include "lockbox/security_load.hpp"
#include "platform/clock.hpp"
#include "store/item_row.hpp"
#include "store/items_state.hpp"
#include "store/maintenance.hpp"
#include "store/schema.hpp"

namespace vesk::app {

constexpr std::int64_t kBinKeepMs = 2'592'000'000;

// Live items have deleted_at 0, hence the first condition. The second is strict: with now at
// 1,800,000,000,000 the limit is 1,797,408,000,000, and an item binned at exactly that time stays.
Status purge_old_bin_entries(core::Db& db, std::int64_t now_ms) {
  auto stmt = db.prepare("DELETE FROM items WHERE deleted_at > 0 AND deleted_at < ?1");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, now_ms - kBinKeepMs);
  if (auto ok = stmt->run(); !ok) return ok;
  // Read before the orphan purge, whose own statements would replace the count.
  const bool deleted = db.changes() > 0;
  if (auto ok = store::purge_orphan_fts_rows(db); !ok) return ok;
  // Deleted rows must not leave their words in the index's pages.
  if (deleted) return store::optimize_item_index(db);
  return {};
}

Status setup(core::App& app, const SetupOptions& options) {
  namespace fs = std::filesystem;
  if (auto ok = core::prepare_data_dir(options.data_dir, "vesk.db"); !ok) return ok;
  const std::string db_path = (fs::path(options.data_dir) / "vesk.db").string();
  // A crash during a backup leaves a whole copy of the store beside it, rows deleted since included.
  backup::remove_stale_snapshots(options.data_dir);
  backup::remove_stale_restore(db_path);
  auto db = store::open_db(db_path, app.now_ms());
  if (!db) return fail(db.error());

  if (auto ok = purge_old_bin_entries(*db, app.now_ms()); !ok)
    std::fprintf(stderr, "emptying old bin entries: %s\n", ok.error().text().c_str());

  // Both loads need the database while it is still a local; it is moved into AppState below.
  core::Settings settings = core::load_settings(*db);
  core::SecurityState security = lockbox::load_security_state(app.platform(), *db);

  core::SettingsOwner::keep_shortcut_ids(app);
  agents::Sessions::keep_resume_list(app);

  core::LockboxState vault;
  // Zero leaves auto_lock empty, which means no idle lock. The minutes are widened to 64 bits
  // before the multiplication, so a large value isn't multiplied in a narrower type.
  if (settings.auto_lock_minutes > 0) vault.auto_lock = std::chrono::seconds(std::uint64_t{settings.auto_lock_minutes} * 60);
  vault.last_use = app.platform().clock.now();
  // Copied out now because security is moved from in the next statement.
  const bool protect = security.config.content_protection;
  app.manage_state(std::make_unique<core::AppState>(
      db_path, core::make_part<store::ItemsState>(std::move(*db)), core::make_part<core::KeyState>(std::move(vault), std::move(security)),
      core::make_part<core::SettingsState>(settings),
      core::make_part<agents::SessionsState>(), core::make_part<lockbox::ImportState>()));

  core::apply_content_protection(app, protect);
  if (auto ok = core::register_shortcuts(app, settings); !ok) std::fprintf(stderr, "%s\n", ok.error().text().c_str());

  if (options.build_tray) {
    auto menu = build_tray_menu(app);
    if (!menu) return fail(menu.error());
    if (auto made = app.shell().tray().create_tray(kTrayId, kTrayTooltip, *menu); !made)
      return fail(AppError::framework(made.error()));
  }
  // Last, so the threads find AppState managed and no earlier failure returns with threads already
  // running.
  if (options.start_threads) return start_worker_threads(app, options.main_fallback_delay);
  return {};
}

}  // namespace vesk::app
