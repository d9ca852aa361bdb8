/*
 * Builds the tray icon's menu and runs the action behind each item. A refresh lists sessions on
 * the calling thread, then posts one task that stores the resume entries and rebuilds the menu. A
 * resume item carries just its position, which a click turns back into an entry of that stored
 * list, so list and menu have to change together on the main thread. The lock state is asked again
 * at each build: a locked app gets a placeholder and its stored entries are emptied.
 */
#include "app/tray.hpp"

#include <charconv>
#include <cstdio>
#include <thread>

#include "agents/sessions.hpp"
#include "app/tray_sessions.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/events.hpp"
#include "core/keys.hpp"
#include "core/lock_coordination.hpp"
#include "core/lockbox_copies.hpp"
#include "core/settings_owner.hpp"
#include "core/windows.hpp"
#include "desktop/launch_agents.hpp"

namespace vesk::app {

using platform::TrayMenuItem;

namespace {

TrayMenuItem item(std::string id, std::string text, bool enabled = true) {
  return TrayMenuItem{std::move(id), std::move(text), enabled, {}};
}

TrayMenuItem separator() { return TrayMenuItem{}; }

// Locks the lockbox without locking the app. The event goes out last, so listeners hear of it once
// the key, the copies and the quick window have been dealt with; those later steps run even when
// there is no state.
void lock_lockbox_only(core::App& app) {
  if (core::AppState* state = app.state()) core::Keys::lock_lockbox(*state);
  core::clear_pending_copies(app.platform().clipboard);
  core::hide_quick_window(app);
  core::emit_all(app, "vesk://vault-locked");
}

// Each early return leaves the click without effect. The auto-lock check runs before the entry is
// read, so a menu opened before the idle time ran out can't start a session after it.
void resume(core::App& app, const std::string& digits) {
  const auto index = parse_resume_index(digits);
  if (!index) return;
  if (!agents::Sessions::resume_list_kept(app)) return;
  if (core::check_auto_lock(app)) return;
  std::optional<core::RecentSession> entry = agents::Sessions::resume_entry(app, *index);
  if (!entry) return;
  core::AppState* state = app.state();
  if (state == nullptr) return;
  const desktop::LaunchSettings settings = desktop::launch_settings(core::SettingsOwner::now(*state));
  platform::Processes& processes = app.platform().processes;
  // The menu handler never waits for the terminal to start.
  try {
    // The detached thread outlives this call, so it owns its entry and settings; `processes` alone
    // is a reference and has to live as long as the thread.
    std::thread([&processes, entry = std::move(*entry), settings] {
      desktop::Launcher launcher = desktop::system_launcher(processes);
      desktop::resume_session(launcher, entry.cwd, entry.id, entry.label, entry.tool, settings);
    }).detach();
  } catch (const std::system_error& e) {
    // Reached when the thread can't be created. The lambda's body runs on the other thread,
    // outside this try.
    std::fprintf(stderr, "resume: %s\n", e.what());
  }
}

}  // namespace

namespace {

// Without a state the answer is "unlocked", so the menu then takes the branch that lists entries.
bool app_locked(core::App& app) {
  core::AppState* state = app.state();
  return state != nullptr && core::Keys::check_app_idle(*state, app.platform().clock).locked;
}

}  // namespace

void refresh_tray_sessions(core::App& app) {
  core::AppState* state = app.state();
  std::optional<std::vector<core::SessionSummary>> listed;
  // While a scan or a search holds the session caches, the last entries stay.
  if (state != nullptr && !app_locked(app)) listed = agents::Sessions::recent_if_free(*state, 400);
  // With no new list the menu is still rebuilt, which is what brings in the locked placeholder
  // when the app has locked meanwhile.
  if (!listed) return refresh_tray_menu(app);
  // The entries change together with the menu, on the main thread, so an item's index always
  // names the entry it shows.
  app.shell().post([&app, entries = recent_session_entries(*listed)]() mutable {
    // Stored first, because the rebuild on the next line reads this list.
    agents::Sessions::set_resume_list(app, std::move(entries));
    set_tray_menu(app);
  });
}

Result<std::vector<TrayMenuItem>> build_tray_menu(core::App& app) {
  // Asked once, so the placeholder and the emptying below agree even if the lock changes during
  // the build.
  const bool locked = app_locked(app);
  std::vector<core::RecentSession> entries;
  std::vector<TrayMenuItem> resume_items;
  if (locked) {
    resume_items.push_back(item("resume-locked", "Unlock Vesk to see recent sessions", false));
  } else {
    entries = agents::Sessions::resume_list(app);
    // The id holds the position in the kept list: the second entry becomes "resume:1", and a click
    // looks up index 1.
    for (std::size_t i = 0; i < entries.size(); ++i) resume_items.push_back(item("resume:" + std::to_string(i), entries[i].label));
    if (resume_items.empty()) resume_items.push_back(item("resume-none", "No agent sessions yet", false));
  }
  // Once the list is empty, an index from an older menu finds no entry.
  if (locked) agents::Sessions::set_resume_list(app, {});
  TrayMenuItem submenu{"resume", "Pick up where you left off", true, std::move(resume_items)};
  // The ids of the plain items have to match the strings compared in on_tray_menu. "resume"
  // matches none of them, not even the "resume:" prefix.
  return std::vector<TrayMenuItem>{
      item("open", "Open Vesk"),
      item("note", "Quick note"),
      item("sticky", "New sticky note"),
      item("quick", "Quick access to logins"),
      separator(),
      std::move(submenu),
      separator(),
      item("lock", "Lock the lockbox"),
      item("lock-app", "Lock Vesk"),
      item("quit", "Quit Vesk"),
  };
}

void set_tray_menu(core::App& app) {
  auto menu = build_tray_menu(app);
  if (!menu) {
    std::fprintf(stderr, "tray menu: %s\n", menu.error().text().c_str());
    return;
  }
  (void)app.shell().tray().set_tray_menu(kTrayId, *menu);
}

void refresh_tray_menu(core::App& app) {
  app.shell().post([&app] { set_tray_menu(app); });
}

void on_tray_menu(core::App& app, const std::string& id) {
  if (id == "open") {
    core::show_main_window(app);
  } else if (id == "note") {
    // The window comes up before the event that asks it for a note.
    core::show_main_window(app);
    core::emit_all(app, "vesk://quick-note");
  } else if (id == "sticky") {
    core::show_main_window(app);
    core::emit_all(app, "vesk://new-sticky");
  } else if (id == "quick") {
    core::open_quick_window(app);
  } else if (id == "lock") {
    lock_lockbox_only(app);
  } else if (id == "lock-app") {
    core::lock_app(app);
    refresh_tray_menu(app);
  } else if (id == "quit") {
    app.shell().exit(0);
  } else if (id.starts_with("resume:")) {
    // "resume:" is seven characters long, so "resume:0" leaves "0"; a bare "resume:" leaves an
    // empty text, which the parser refuses.
    resume(app, id.substr(7));
  }
}

void on_tray_icon(core::App& app, platform::TrayClick click) {
  if (click == platform::TrayClick::Left) core::show_main_window(app);
}

std::optional<std::size_t> parse_resume_index(const std::string& digits) {
  std::string_view text = digits;
  // from_chars takes no plus sign, so one is removed here; "++1" still has one left and is
  // refused.
  if (text.starts_with("+")) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both checks are needed: "1a" reads a 1 without error but stops before the end, while a number
  // too large for size_t sets `ec`.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace vesk::app
