#include "desktop/launch_editor.hpp"

#include <algorithm>
#include <array>

#include "desktop/launch_agents.hpp"
#include "util/path.hpp"
#include "util/unicode.hpp"

namespace vesk::desktop {

std::optional<std::string> find_editor(std::string_view editor_path, const Launcher& launcher) {
  const std::string wanted = unquoted_command(editor_path);
  if (wanted.empty()) return launcher.find("code");
  if (wanted.find_first_of("\\/") != std::string::npos) {
    if (!platform::file_probe()(wanted)) return std::nullopt;
    return wanted;
  }
  return launcher.find(wanted);
}

bool editor_takes_end_of_options(std::string_view editor) {
  // Editors whose command line is known to read "--" as "only files follow"; any other editor
  // still gets an absolute path, which no option parser takes for an option.
  static constexpr std::array<std::string_view, 9> kKnown = {"code",  "code-insiders", "codium", "cursor", "vim",
                                                             "nvim", "emacs",         "gedit",  "kate"};
  return std::ranges::find(kKnown, util::file_name_of(editor)) != kKnown.end();
}

Status launch_editor(Launcher& launcher, std::string_view path, std::string_view editor_path) {
  const std::string trimmed = util::trim(path);
  // A relative path would reach the editor as an option ("-dash") and name a file of ours.
  if (!trimmed.starts_with('/')) return fail_message(trimmed + " isn't a full path.");
  if (!platform::file_probe()(trimmed)) return fail_message(trimmed + " doesn't exist.");
  const auto editor = find_editor(editor_path, launcher);
  if (!editor) return fail_message("VS Code wasn't found. Set your editor in Settings → Launching.");
  std::vector<std::string> argv{*editor};
  if (editor_takes_end_of_options(*editor)) argv.emplace_back("--");
  argv.push_back(trimmed);
  auto pid = launcher.processes.spawn(platform::SpawnOptions{std::move(argv), {}, {}});
  if (!pid) return fail(AppError::io(pid.error()));
  return {};
}

}  // namespace vesk::desktop
