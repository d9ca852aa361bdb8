#pragma once
// Finding programs: the PATH search, the terminal and editor choice, and the tool report.
// The Windows rules are pure functions over an environment and a file probe; the Linux rules are
// the ones in use here.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::platform {

// An environment variable's value, nothing when unset.
using EnvFn = std::function<std::optional<std::string>(const std::string&)>;
// Whether a path names a folder; nothing when the file system reports nothing about it.
using ProbeFn = std::function<std::optional<bool>(const std::string&)>;
using FindFn = std::function<std::optional<std::string>(std::string_view)>;

// The process environment and the real file system (links followed).
EnvFn process_env();
ProbeFn file_probe();

// --- Windows rules ---------------------------------------------------------------------------
// `sep` joins path parts ("\\" on Windows; tests on POSIX folders pass "/").

// PATH's folders: ";" separates, a part in double quotes may hold ";" (the quotes are dropped).
std::vector<std::string> split_windows_path(std::string_view path);
// PATHEXT as lower-case extensions in order; ".COM;.EXE;.BAT;.CMD" when unset.
std::vector<std::string> pathext_list(const std::optional<std::string>& pathext);
// A name with an extension must be a file; without one, each PATHEXT extension is tried.
std::optional<std::string> find_on_path_windows(std::string_view name, const EnvFn& env, const ProbeFn& probe,
                                                char sep = '\\');
// "wt", "cmd", "pwsh", "powershell" as set; anything else "wt" when wt.exe is found, else "cmd".
std::string resolve_terminal_windows(std::string_view setting, const FindFn& find);
// VS Code's bin\<name>.cmd wrapper turned into the editor's executable when one exists.
std::string vscode_exe_from_cli(const std::string& path, const ProbeFn& probe, char sep = '\\');
std::optional<std::string> locate_vscode_windows(const EnvFn& env, const FindFn& find, const ProbeFn& probe,
                                                 char sep = '\\');

// --- Linux rules (in use) --------------------------------------------------------------------

// A name with a "/" is tested itself; otherwise each PATH folder (":"-separated, empty parts
// skipped) joined with the name. Accepted: an executable regular file.
std::optional<std::string> find_on_path(std::string_view name);
std::optional<std::string> find_on_path_posix(std::string_view name, const EnvFn& env);

// The editor when none is configured: "code" on PATH.
std::optional<std::string> locate_vscode();

// The terminals "auto" tries, in order.
extern const std::vector<std::string> kAutoTerminals;
// The terminals the launch settings can offer.
extern const std::vector<std::string> kKnownTerminals;

// Empty, or "auto" in any case: the setting asks us to pick. Not trimmed, as the setting is compared.
bool is_auto_terminal(std::string_view setting);

// "auto" (or empty): the first of kAutoTerminals found; any other value looked up itself.
// Nothing when no program is found.
std::optional<std::string> resolve_terminal(std::string_view setting, const FindFn& find);

// The reply of detect_tools, as compact JSON. `find_codex` is the Codex program lookup.
std::string detect_tools_json(std::string_view terminal_setting, const FindFn& find, const FindFn& find_codex);

}  // namespace vesk::platform
