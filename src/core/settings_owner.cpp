#include "core/settings_owner.hpp"

#include <mutex>

namespace vesk::core {

Settings SettingsOwner::now(AppState& state) { return state.settings(Pass<SettingsOwner>{}).copy(); }

Result<Settings> SettingsOwner::change(AppState& state,
                                       const std::function<Result<Settings>(const Settings& old)>& apply) {
  const Pass<SettingsOwner> pass;
  std::lock_guard<std::mutex> serial(state.settings_write(pass));
  const Settings old = state.settings(pass).copy();
  auto next = apply(old);
  if (!next) return next;
  *state.settings(pass).lock() = *next;
  return next;
}

void SettingsOwner::reset(AppState& state, Settings settings) {
  *state.settings(Pass<SettingsOwner>{}).lock() = std::move(settings);
}

void SettingsOwner::keep_shortcut_ids(App& app) { *app.shortcut_ids(Pass<SettingsOwner>{}).lock() = ShortcutIds{}; }

void SettingsOwner::set_shortcut_ids(App& app, ShortcutIds ids) {
  auto stored = app.shortcut_ids(Pass<SettingsOwner>{}).lock();
  if (stored->has_value()) **stored = ids;
}

std::optional<ShortcutIds> SettingsOwner::shortcut_ids(App& app) { return app.shortcut_ids(Pass<SettingsOwner>{}).copy(); }

}  // namespace vesk::core
