/*
 * Guards the settings in force and the shortcut ids. Readers hold settings_mu just long enough to
 * copy; a change holds settings_write from reading the old settings to storing the new ones.
 */
#include "core/settings_owner.hpp"

#include "core/settings_state.hpp"
#include "util/mutex.hpp"

namespace vesk::core {

SettingsState& SettingsOwner::part(AppState& state) { return state.settings(Pass<SettingsOwner>{}); }

void SettingsOwner::read(AppState& state, const std::function<void(const Settings&)>& look) {
  SettingsState& s = part(state);
  util::MutexLock hold(s.settings_mu);
  look(s.settings);
}

Settings SettingsOwner::now(AppState& state) {
  SettingsState& s = part(state);
  util::MutexLock hold(s.settings_mu);
  return s.settings;
}

Result<Settings> SettingsOwner::change(AppState& state,
                                       const std::function<Result<Settings>(const Settings& old)>& apply) {
  SettingsState& s = part(state);
  // Two changes at once can't lose an update: the second waits here, then reads settings that
  // already include the first.
  util::MutexLock serial(s.settings_write);
  const Settings old = now(state);
  auto next = apply(old);
  if (!next) return next;
  // Taken again only after apply has returned, which leaves apply free to lock db.
  util::MutexLock hold(s.settings_mu);
  s.settings = *next;
  return next;
}

void SettingsOwner::reset(AppState& state, Settings settings) {
  SettingsState& s = part(state);
  util::MutexLock hold(s.settings_mu);
  s.settings = std::move(settings);
}

void SettingsOwner::keep_shortcut_ids(App& app) { *app.shortcut_ids(Pass<SettingsOwner>{}).lock() = ShortcutIds{}; }

void SettingsOwner::set_shortcut_ids(App& app, ShortcutIds ids) {
  auto stored = app.shortcut_ids(Pass<SettingsOwner>{}).lock();
  // Does nothing until keep_shortcut_ids has run.
  if (stored->has_value()) **stored = ids;
}

std::optional<ShortcutIds> SettingsOwner::shortcut_ids(App& app) { return app.shortcut_ids(Pass<SettingsOwner>{}).copy(); }

}  // namespace vesk::core
