#pragma once
// Opening a folder or a file in the user's code editor, started directly.

#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "desktop/launch_terminal.hpp"

namespace vesk::desktop {

// The editor for the `editorPath` setting (trimmed, double quotes at its ends removed): "code" on
// PATH when empty; a text with a separator must exist; a bare name is looked up on PATH.
std::optional<std::string> find_editor(std::string_view editor_path, const Launcher& launcher);

// Whether the editor (by its program's name) reads "--" as the end of its options.
bool editor_takes_end_of_options(std::string_view editor);

// Trims the path (absolute: "{} isn't a full path."; anything that exists: "{} doesn't exist."),
// finds the editor ("VS Code wasn't found. Set your editor in Settings → Launching.") and starts it
// with "--" (when it takes one) and the path, in our own working folder.
[[nodiscard]] Status launch_editor(Launcher& launcher, std::string_view path, std::string_view editor_path);

}  // namespace vesk::desktop
