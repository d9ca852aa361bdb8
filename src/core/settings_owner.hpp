#pragma once
// The owner of the settings in force and of the registered shortcuts' ids: readers get a copy, or
// the one field they ask for; every change goes through `change`, one at a time.

#include <functional>
#include <optional>
#include <utility>

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/error.hpp"
#include "core/settings.hpp"

namespace vesk::core {

struct SettingsState;

class SettingsOwner {
 public:
  // The settings now, as a copy.
  static Settings now(AppState& state);

  // One field of the settings now.
  template <class T>
  static T field(AppState& state, T Settings::*member) {
    std::optional<T> out;
    read(state, [&](const Settings& settings) { out.emplace(settings.*member); });
    return std::move(*out);
  }

  // Serialised with every other change: `apply` gets the settings in force and answers the ones
  // to put in force, or an error, which keeps the old ones. No settings mutex is held while it
  // runs, so it may take db.
  static Result<Settings> change(AppState& state, const std::function<Result<Settings>(const Settings& old)>& apply);

  // Puts a restored file's settings in force (outside the serialisation of `change`, as a
  // restore holds the key-change mutex instead).
  static void reset(AppState& state, Settings settings);

  // From setup on the ids of the registered shortcuts are kept; before it nothing is.
  static void keep_shortcut_ids(App& app);
  // Replaces the ids when they are kept.
  static void set_shortcut_ids(App& app, ShortcutIds ids);
  // None until setup.
  static std::optional<ShortcutIds> shortcut_ids(App& app);

 private:
  static SettingsState& part(AppState& state);
  // Hands `look` the settings in force under their mutex; it takes no other.
  static void read(AppState& state, const std::function<void(const Settings&)>& look);
};

}  // namespace vesk::core
