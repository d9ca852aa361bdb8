#pragma once
// Opening a terminal in a folder, empty or running a command, under a cleaned window title.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "platform/processes.hpp"
#include "platform/program_lookup.hpp"

namespace vesk::desktop {

// What the launchers need: the process starter and the program lookups.
struct Launcher {
  platform::Processes& processes;
  platform::FindFn find;        // a program on PATH (a name with "/" is tested itself)
  platform::FindFn find_codex;  // the Codex program, when the setting leaves it to us
};

// The real lookups over the given process starter.
Launcher system_launcher(platform::Processes& processes);

// Drops every `"` `&` `;` `<` `>` `^` `|` and keeps the first 60 characters left; not trimmed.
std::string terminal_title(std::string_view title);

// The error of a terminal setting that names no program on PATH: the terminals tried, and where to
// choose another.
std::string no_terminal_sentence(std::string_view terminal);

// The argument vector that runs `argv` and then leaves the user's shell open in the terminal, as
// the command prompt's /k does. The user's words stay arguments, never shell text.
std::vector<std::string> keep_terminal_open(const std::vector<std::string>& argv);

// Trims the path and requires an absolute one ("{} isn't a full path to a folder.") naming an
// existing folder ("The folder {} doesn't exist."), resolves the
// `terminal` setting and starts it there, detached. A failed start is the system's reason.
[[nodiscard]] Status launch_in_terminal(Launcher& launcher, std::string_view path, std::string_view terminal,
                                        const std::optional<std::vector<std::string>>& command,
                                        const std::optional<std::string>& title);

}  // namespace vesk::desktop
