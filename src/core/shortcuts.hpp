#pragma once
// The two global shortcuts and screen-capture protection.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/error.hpp"

namespace vesk::core {

class App;
struct Settings;

// (main, quick): each trimmed text when enabled, none when disabled.
using ActivePair = std::pair<std::optional<std::string>, std::optional<std::string>>;
ActivePair active_shortcuts(const Settings& settings);

// Parses and registers one shortcut; none for a blank text. Fails with
// "Couldn't use {} as a shortcut: {}".
[[nodiscard]] Result<std::optional<std::uint32_t>> register_shortcut(App& app, const std::string& text);

// Replaces every registered shortcut with the ones `settings` asks for. On failure none stays
// registered and both stored ids are none.
[[nodiscard]] Status register_shortcuts(App& app, const Settings& settings);

// The handler of both shortcuts (main thread): a press of the quick-access one opens the quick
// window; a press of the main one hides "main" when it is visible, focused and not minimised
// (locking when lockOnHide is on), else shows it. Releases and other ids do nothing.
void on_global_shortcut(App& app, std::uint32_t id, bool pressed);

// Sets every open window's screen-capture protection; failures are dropped.
void apply_content_protection(App& app, bool on);

}  // namespace vesk::core
