#pragma once
// The Windows forms of the launchers, as pure functions: how each program is started and the
// whole command line that process creation would receive. Used when the platform is "windows";
// tested everywhere.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "desktop/launch_mode.hpp"
#include "platform/program_lookup.hpp"

namespace vesk::desktop::windows {

inline constexpr std::uint32_t kCreateNewConsole = 0x10;
inline constexpr std::uint32_t kCreateNoWindow = 0x8000000;

// A regular argument is quoted by the convention CommandLineToArgvW reverses; a raw one is
// appended after one space as it stands (a command line its own shell parses).
struct Arg {
  std::string text;
  bool raw = false;
  bool operator==(const Arg&) const = default;
};

struct Process {
  std::string program;
  std::vector<Arg> args;
  std::uint32_t flags = 0;
};

// Quoted when empty or holding a space or tab; backslashes before a quote (and before the closing
// quote) are doubled and inner quotes escaped.
std::string quote_argument(std::string_view arg);

// The program as a regular argument, then each argument.
std::string command_line(const Process& process);

// The folder a terminal starts in: trailing "\" and "/" removed unless fewer than 3 bytes would
// remain (C:\Work\app\ becomes C:\Work\app, C:\ stays).
std::string working_folder(std::string_view trimmed_path);

// The terminal for a resolved choice ("wt", "pwsh", "powershell", "cmd"). `title` is already
// cleaned and counts only when not empty. `find` looks programs up on PATH.
Process terminal_process(std::string_view resolved, const std::string& folder,
                         const std::optional<std::string>& title, const std::optional<std::string>& command,
                         const platform::FindFn& find);

// Claude's command: the command (quoted when it holds a space and is not quoted already), the
// mode's words, the trimmed extra arguments.
std::string claude_command_line(std::string_view claude_command, std::string_view claude_args,
                                const LaunchMode& mode);

// Codex's command for a found path: PowerShell's call operator, or for the command prompt the
// path bare or in double quotes (refused when it holds "%", "!" or a quote); then the mode's
// words and the trimmed extra arguments.
[[nodiscard]] Result<std::string> codex_command_line(std::string_view codex_path, std::string_view resolved,
                                                     const LaunchMode& mode, std::string_view codex_args);

// The editor with the path as its one argument; a .cmd or .bat editor through the command
// prompt with no window.
Process editor_process(const std::string& editor, const std::string& path);

// Explorer with the file selected in its folder, or the folder itself. "/" becomes "\".
Process reveal_process(std::string path, bool is_file);

}  // namespace vesk::desktop::windows
