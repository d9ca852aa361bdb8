#pragma once
// Starting Claude Code and Codex in a terminal: new, continuing, or resuming a session; also for
// the tray's resume items.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "desktop/launch_mode.hpp"
#include "desktop/launch_terminal.hpp"

namespace vesk::core {
struct Settings;
}

namespace vesk::desktop {

// The launch settings, copied from the settings record.
struct LaunchSettings {
  std::string terminal = "auto";
  std::string claude_command = "claude";
  std::string claude_args;
  std::string codex_command = "codex";
  std::string codex_args;
};
LaunchSettings launch_settings(const core::Settings& settings);

// The user's extra arguments split at blanks; single and double quotes group (and are removed),
// nothing is expanded. An unclosed quote runs to the end.
std::vector<std::string> split_args(std::string_view text);

// Trimmed with the double quotes at both ends removed.
std::string unquoted_command(std::string_view command);

// Claude's program (`claudeCommand` unquoted, "claude" when empty), the mode's words, the extras.
std::vector<std::string> claude_argv(std::string_view claude_command, std::string_view claude_args,
                                     const LaunchMode& mode);

// The Codex executable: found by the Codex lookup when the setting is empty or "codex", else on
// PATH (an absolute path is tested itself); refused when it holds a line break or NUL.
[[nodiscard]] Result<std::string> find_codex_program(std::string_view codex_command,
                                                     const Launcher& launcher);

// Codex's program, the mode's words (a resumed id checked again), the extras.
[[nodiscard]] Result<std::vector<std::string>> codex_argv(const std::string& program,
                                                          std::string_view codex_args,
                                                          const LaunchMode& mode);

[[nodiscard]] Status launch_claude(Launcher& launcher, std::string_view path, const LaunchSettings& settings,
                                   const LaunchMode& mode, const std::optional<std::string>& title);
[[nodiscard]] Status launch_codex(Launcher& launcher, std::string_view path, const LaunchSettings& settings,
                                  const LaunchMode& mode, const std::optional<std::string>& title);

// The tray's resume: the session in its folder under the entry's label as title, Codex when the
// tool is exactly "codex", else Claude. A failure is printed as "resume: {}" and goes no further.
void resume_session(Launcher& launcher, const std::string& cwd, const std::string& session_id,
                    const std::string& label, const std::string& tool, const LaunchSettings& settings);

}  // namespace vesk::desktop
