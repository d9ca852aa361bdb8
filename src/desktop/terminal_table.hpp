#pragma once
// How each Linux terminal is told its folder, its window title and the command to run. Each takes
// them differently; a terminal we do not know gets the x-terminal-emulator form.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::desktop {

// Option texts: "--title=" joins the value to the option, "-T" puts it in the next argument, and
// "-p tabtitle=" puts the prefixed value in the next argument. Empty: the terminal has no such
// option (the folder then comes from the working folder alone).
struct TerminalForm {
  std::string_view name;
  std::vector<std::string_view> leading;  // arguments that come first ("start" for wezterm)
  std::string_view folder;
  std::string_view title;
  std::string_view command;      // the option before the command's arguments; empty: they follow directly
  bool command_as_text = false;  // the terminal joins and re-splits what follows: one quoted argument
};

// Words in single quotes (an inner quote as '\''), joined by spaces: a shell-style split gives
// the words back exactly.
std::string quoted_command_text(const std::vector<std::string>& argv);

const std::vector<TerminalForm>& terminal_forms();

// The form for a terminal by its program's final path component.
const TerminalForm& terminal_form(std::string_view program);

// The terminal's whole argument vector. `title` counts when not empty; `command` is an argument
// vector that the terminal runs in place of the user's shell.
std::vector<std::string> terminal_argv(const std::string& program, const std::string& folder,
                                       const std::optional<std::string>& title,
                                       const std::optional<std::vector<std::string>>& command);

}  // namespace vesk::desktop
