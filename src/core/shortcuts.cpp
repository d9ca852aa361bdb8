/*
 * Registers the two global shortcuts from the settings and acts on their presses.
 * register_shortcuts stores the ids it obtained through SettingsOwner, and on_global_shortcut
 * compares an incoming id with those, so a press does nothing until ids are stored.
 */
#include "core/shortcuts.hpp"

#include <fmt/format.h>

#include "core/app.hpp"
#include "core/keys.hpp"
#include "core/lock_coordination.hpp"
#include "core/windows.hpp"
#include "core/settings.hpp"
#include "core/settings_owner.hpp"
#include "platform/shell.hpp"
#include "util/unicode.hpp"

namespace vesk::core {

// An enabled shortcut with blank text gives an empty string, which differs from the none of a
// disabled one.
ActivePair active_shortcuts(const Settings& s) {
  ActivePair pair;
  if (s.shortcut_enabled) pair.first = util::trim(s.shortcut);
  if (s.quick_enabled) pair.second = util::trim(s.quick_shortcut);
  return pair;
}

Result<std::optional<std::uint32_t>> register_shortcut(App& app, const std::string& text) {
  const std::string trimmed = util::trim(text);
  // Blank text is a success without an id, so an enabled but empty shortcut doesn't fail the whole
  // registration.
  if (trimmed.empty()) return std::optional<std::uint32_t>{};
  auto id = app.shell().shortcuts().parse_shortcut(trimmed);
  if (!id) return fail_message(fmt::format("Couldn't use {} as a shortcut: {}", trimmed, id.error()));
  if (auto ok = app.shell().shortcuts().register_shortcut(*id); !ok)
    return fail_message(fmt::format("Couldn't use {} as a shortcut: {}", trimmed, ok.error()));
  return std::optional<std::uint32_t>(*id);
}

Status register_shortcuts(App& app, const Settings& settings) {
  (void)app.shell().shortcuts().unregister_all_shortcuts();
  ShortcutIds ids;
  // Undoes a partial success: if main was registered and quick then fails, main is removed too and
  // the stored ids are cleared, so the two never disagree.
  auto give_up = [&](AppError error) -> Status {
    (void)app.shell().shortcuts().unregister_all_shortcuts();
    SettingsOwner::set_shortcut_ids(app, ShortcutIds{});
    return fail(std::move(error));
  };
  if (settings.shortcut_enabled) {
    auto id = register_shortcut(app, settings.shortcut);
    if (!id) return give_up(id.error());
    ids.main = *id;
  }
  if (settings.quick_enabled) {
    auto id = register_shortcut(app, settings.quick_shortcut);
    if (!id) return give_up(id.error());
    ids.quick = *id;
  }
  // Stored once both steps have succeeded, replacing the old ids in one go.
  SettingsOwner::set_shortcut_ids(app, ids);
  return {};
}

void on_global_shortcut(App& app, std::uint32_t id, bool pressed) {
  if (!pressed) return;
  std::optional<ShortcutIds> ids = SettingsOwner::shortcut_ids(app);
  if (!ids) return;
  if (ids->quick && *ids->quick == id) {
    open_quick_window(app);
    return;
  }
  if (!ids->main || *ids->main != id || !find_window(app, "main")) return;
  auto& shell = app.shell();
  const bool visible = shell.windows().is_visible("main").value_or(false);
  const bool focused = shell.windows().is_focused("main").value_or(false);
  const bool minimized = shell.windows().is_minimized("main").value_or(false);
  // A window that is visible but behind another is brought forward; hiding needs all three
  // conditions, and a failed visibility or focus query leads to showing.
  if (!(visible && focused && !minimized)) {
    show_main_window(app);
    return;
  }
  (void)shell.windows().hide("main");
  AppState* state = app.state();
  // Without an app state there is no lock setting to read, so the window is just hidden.
  const bool lock_on_hide = state != nullptr && Keys::lock_config(*state).lock_on_hide;
  if (lock_on_hide) lock_app(app);
}

void apply_content_protection(App& app, bool on) {
  for (const auto& label : app.shell().windows().window_labels()) (void)app.shell().windows().set_content_protection(label, on);
}

}  // namespace vesk::core
