#include "desktop/launch_editor.hpp"

#include "desktop/launch_agents.hpp"
#include "util/unicode.hpp"

namespace vesk::desktop {

std::optional<std::string> find_editor(std::string_view editor_path, const Launcher& launcher) {
  const std::string wanted = unquoted_command(editor_path);
  if (wanted.empty()) return launcher.find("code");
  if (wanted.find_first_of("\\/") != std::string::npos) {
    if (!file_probe()(wanted)) return std::nullopt;
    return wanted;
  }
  return launcher.find(wanted);
}

Status launch_editor(Launcher& launcher, std::string_view path, std::string_view editor_path) {
  const std::string trimmed = util::trim(path);
  if (!file_probe()(trimmed)) return fail_message(trimmed + " doesn't exist.");
  const auto editor = find_editor(editor_path, launcher);
  if (!editor) return fail_message("VS Code wasn't found. Set your editor in Settings → Launching.");
  auto pid = launcher.processes.spawn(platform::SpawnOptions{{*editor, trimmed}, {}, {}});
  if (!pid) return fail(AppError::io(pid.error()));
  return {};
}

}  // namespace vesk::desktop
