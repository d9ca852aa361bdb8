/*
 * Starts a terminal in a checked folder, optionally with a command and a cleaned title.
 * launch_in_terminal checks the path, finds the terminal, cleans the title and spawns, in that
 * order, and a failed check returns before anything starts. Program lookups come from the
 * Launcher, so a test can replace them; the folder probe goes to the platform directly.
 */
#include "desktop/launch_terminal.hpp"

#include "agents/codex_history.hpp"
#include "desktop/terminal_table.hpp"
#include "util/path.hpp"
#include "util/unicode.hpp"

namespace vesk::desktop {

Launcher system_launcher(platform::Processes& processes) {
  return Launcher{processes, [](std::string_view name) { return platform::find_on_path(name); },
                  [](std::string_view) { return agents::find_codex_cli(); }};
}

std::string terminal_title(std::string_view title) {
  constexpr std::size_t kMaxChars = 60;
  std::string out;
  std::size_t kept = 0;
  std::size_t pos = 0;
  while (pos < title.size() && kept < kMaxChars) {
    const std::size_t start = pos;
    const char32_t c = util::next_code_point(title, pos);
    // pos has already moved past the character, so skipping it can't stall the loop, and it
    // doesn't count towards the 60.
    if (c == '"' || c == '&' || c == ';' || c == '<' || c == '>' || c == '^' || c == '|') continue;
    out.append(title.substr(start, pos - start));
    ++kept;
  }
  return out;
}

std::vector<std::string> keep_terminal_open(const std::vector<std::string>& argv) {
  // The last "sh" fills $0. With {"claude", "--continue"} those become $1 and $2, and "$@" passes
  // them on without parsing them again.
  std::vector<std::string> out{"sh", "-c", "\"$@\"; exec \"${SHELL:-sh}\"", "sh"};
  out.insert(out.end(), argv.begin(), argv.end());
  return out;
}

std::string no_terminal_sentence(std::string_view terminal) {
  std::string tried;
  if (platform::is_auto_terminal(terminal)) {
    for (const auto& t : platform::kAutoTerminals) tried += (tried.empty() ? "" : ", ") + t;
  } else {
    tried = util::trim(terminal);
  }
  return "No terminal was found (tried " + tried + "). Set your terminal in Settings \u2192 Launching.";
}

Status launch_in_terminal(Launcher& launcher, std::string_view path, std::string_view terminal,
                          const std::optional<std::vector<std::string>>& command,
                          const std::optional<std::string>& title) {
  const std::string trimmed = util::trim(path);
  // A relative folder would reach the terminal as an option ("-dash") and name a folder of ours.
  if (!trimmed.starts_with('/')) return fail_message(trimmed + " isn't a full path to a folder.");
  // The probe gives no value for a missing path and false for a file; comparing with true refuses
  // both.
  if (platform::file_probe()(trimmed) != std::optional<bool>(true))
    return fail_message("The folder " + trimmed + " doesn't exist.");
  const std::string folder(util::strip_trailing_slashes(trimmed));
  const auto name = platform::resolve_terminal(terminal, launcher.find);
  const auto program = name ? launcher.find(*name) : std::nullopt;
  if (!program) return fail_message(no_terminal_sentence(terminal));
  std::optional<std::string> cleaned;
  if (title) cleaned = terminal_title(*title);
  auto pid = launcher.processes.spawn(
      platform::SpawnOptions{terminal_argv(*program, folder, cleaned, command), folder, {}});
  if (!pid) return fail(AppError::io(pid.error()));
  return {};
}

}  // namespace vesk::desktop
