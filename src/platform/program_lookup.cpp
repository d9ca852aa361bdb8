/*
 * Finds programs by the search rules of Windows and of POSIX systems, and builds on that to pick a
 * terminal, locate the editor and report the tools present as JSON. The Windows functions reach
 * the environment and the disk only through the functions passed in and take the path separator as
 * an argument, so they can run on any system. The POSIX search takes its environment the same way
 * but asks the file system directly.
 */
#include "platform/program_lookup.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "util/json.hpp"
#include "util/unicode.hpp"

namespace vesk::platform {

EnvFn process_env() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* v = std::getenv(name.c_str());
    if (v == nullptr) return std::nullopt;
    // Copied out at once, because a later change to the environment may invalidate the pointer
    // getenv returned.
    return std::string(v);
  };
}

// The answer has three states: none when the path cannot be examined, true for a folder, false for
// anything else that exists. Callers must not read a present value as "is a file".
ProbeFn file_probe() {
  return [](const std::string& path) -> std::optional<bool> {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return S_ISDIR(st.st_mode);
  };
}

namespace {

bool is_sep(char c) { return c == '\\' || c == '/'; }

// A leading separator or a drive letter with a colon is enough, so "C:tools" counts as absolute
// too.
bool is_absolute_windows(std::string_view p) {
  if (!p.empty() && is_sep(p[0])) return true;
  return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'));
}

// An absolute name replaces the folder instead of being appended to it, and a separator is added
// only where the folder does not already end in one.
std::string join(std::string_view folder, std::string_view name, char sep) {
  if (is_absolute_windows(name) || folder.empty()) return std::string(name);
  std::string out(folder);
  if (!is_sep(out.back())) out.push_back(sep);
  out += name;
  return out;
}

std::string_view final_component(std::string_view p) {
  const auto at = p.find_last_of("\\/");
  return at == std::string_view::npos ? p : p.substr(at + 1);
}

// The text after the last "." of the final component; none for ".." or a leading only dot.
std::optional<std::string_view> extension_of(std::string_view p) {
  const std::string_view name = final_component(p);
  if (name == "..") return std::nullopt;
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  // A trailing dot gives an empty extension, not none: "tool." counts as having one, so the path
  // search adds nothing to it.
  return name.substr(dot + 1);
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool is_file(const ProbeFn& probe, const std::string& p) {
  auto d = probe(p);
  return d && !*d;
}

}  // namespace

// Quotes are dropped and protect the semicolons between them: "C:\a;b";D:\c gives C:\a;b and D:\c.
// Empty pieces are kept, so an empty input gives one empty string, and an unclosed quote runs to
// the end.
std::vector<std::string> split_windows_path(std::string_view path) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  for (char c : path) {
    if (c == '"') quoted = !quoted;
    else if (c == ';' && !quoted) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  out.push_back(cur);
  return out;
}

// The built-in list stands in only when the variable is unset or not valid UTF-8. A variable set
// to nothing gives an empty list, and then a name without an extension is never found.
std::vector<std::string> pathext_list(const std::optional<std::string>& pathext) {
  const std::string value =
      (pathext && util::is_valid_utf8(*pathext)) ? *pathext : std::string(".COM;.EXE;.BAT;.CMD");
  std::vector<std::string> out;
  for (const auto& piece : split_windows_path(value)) {
    if (!piece.empty()) out.push_back(ascii_lower(piece));
  }
  return out;
}

// A name with an extension is looked up as it stands; otherwise each extension is tried in one
// folder before the next folder, so tool.cmd in the first folder wins over tool.exe in the second.
// A name without an extension is never tried bare.
std::optional<std::string> find_on_path_windows(std::string_view name, const EnvFn& env, const ProbeFn& probe, char sep) {
  const auto path = env("PATH");
  if (!path) return std::nullopt;
  const bool has_ext = extension_of(name).has_value();
  const auto exts = pathext_list(env("PATHEXT"));
  for (const auto& folder : split_windows_path(*path)) {
    if (has_ext) {
      const std::string candidate = join(folder, name, sep);
      if (is_file(probe, candidate)) return candidate;
      continue;
    }
    for (const auto& ext : exts) {
      const std::string candidate = join(folder, std::string(name) + ext, sep);
      if (probe(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

// The four known names are returned without checking that they are installed; any other setting,
// in whatever wording, falls to the automatic choice.
std::string resolve_terminal_windows(std::string_view setting, const FindFn& find) {
  if (setting == "wt" || setting == "cmd" || setting == "pwsh" || setting == "powershell") return std::string(setting);
  return find("wt.exe") ? "wt" : "cmd";
}

// Turns the command-line script into the program it belongs to: for C:\Ed\bin\tool.cmd the parent
// is C:\Ed\bin, the install folder C:\Ed and the stem "tool", so after the two fixed names it
// tries Tool.exe and tool.exe in C:\Ed. Whenever the path does not have this shape or no candidate
// is a file, it comes back unchanged.
std::string vscode_exe_from_cli(const std::string& path, const ProbeFn& probe, char sep) {
  const auto ext = extension_of(path);
  const auto last = path.find_last_of("\\/");
  if (!ext || ascii_lower(*ext) != "cmd" || last == std::string::npos) return path;
  const std::string_view parent(path.data(), last);
  const auto parent_at = parent.find_last_of("\\/");
  if (parent_at == std::string_view::npos) return path;
  if (ascii_lower(parent.substr(parent_at + 1)) != "bin") return path;
  const std::string install(parent.substr(0, parent_at));
  if (install.empty()) return path;
  const std::string_view file = final_component(path);
  const std::string stem(file.substr(0, file.size() - ext->size() - 1));
  std::string capital = stem;
  if (!capital.empty() && capital[0] >= 'a' && capital[0] <= 'z') capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
  for (const std::string& exe : {std::string("Code.exe"), std::string("Code - Insiders.exe"), capital + ".exe", stem + ".exe"}) {
    const std::string candidate = join(install, exe, sep);
    if (is_file(probe, candidate)) return candidate;
  }
  return path;
}

// A hit on PATH is final, even when no program is found behind its script; the usual install
// folders are tried only without one. A base folder whose variable is unset is skipped.
std::optional<std::string> locate_vscode_windows(const EnvFn& env, const FindFn& find, const ProbeFn& probe, char sep) {
  if (auto code = find("code")) return vscode_exe_from_cli(*code, probe, sep);
  std::vector<std::string> candidates;
  const auto add = [&](const char* var, std::initializer_list<const char*> parts) {
    auto base = env(var);
    if (!base) return;
    std::string p = *base;
    for (const char* part : parts) p = join(p, part, sep);
    candidates.push_back(p);
  };
  add("LOCALAPPDATA", {"Programs", "Microsoft VS Code", "Code.exe"});
  add("ProgramFiles", {"Microsoft VS Code", "Code.exe"});
  add("ProgramFiles(x86)", {"Microsoft VS Code", "Code.exe"});
  for (const auto& c : candidates) {
    if (is_file(probe, c)) return c;
  }
  return std::nullopt;
}

std::optional<std::string> find_on_path_posix(std::string_view name, const EnvFn& env) {
  if (name.empty()) return std::nullopt;
  const auto executable = [](const std::string& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
  };
  // A name with a slash is a path already, so PATH is not consulted for it.
  if (name.find('/') != std::string_view::npos) {
    std::string p(name);
    return executable(p) ? std::optional<std::string>(p) : std::nullopt;
  }
  const auto path = env("PATH");
  if (!path) return std::nullopt;
  std::size_t start = 0;
  while (start <= path->size()) {
    // The last part has no colon after it, so npos is cut to the length. For "/bin:/usr/bin" (13
    // characters) the parts end at 4 and 13, and start then becomes 14, which ends the loop.
    const auto end = std::min(path->find(':', start), path->size());
    const std::string folder = path->substr(start, end - start);
    start = end + 1;
    // An empty part would mean the current folder; a program is never taken from there.
    if (folder.empty()) continue;
    std::string candidate = folder;
    if (candidate.back() != '/') candidate.push_back('/');
    candidate += name;
    if (executable(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> find_on_path(std::string_view name) { return find_on_path_posix(name, process_env()); }

std::optional<std::string> locate_vscode() { return find_on_path("code"); }

// In order of preference, as the first one found is taken. x-terminal-emulator is missing from the
// list below, so the automatic choice may be a terminal that the report's "terminals" does not
// name.
const std::vector<std::string> kAutoTerminals = {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal",
                                                 "xterm"};
const std::vector<std::string> kKnownTerminals = {"gnome-terminal", "kgx",  "ptyxis",         "konsole", "kitty",
                                                  "alacritty",      "wezterm", "ghostty",     "foot",    "xfce4-terminal",
                                                  "tilix",          "terminator", "xterm"};

bool is_auto_terminal(std::string_view setting) {
  constexpr std::string_view kAuto = "auto";
  if (setting.empty()) return true;
  // Only the setting's letters are lowered, as kAuto is lower case already; a setting of another
  // length is never equal.
  return std::ranges::equal(setting, kAuto, [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + 32 : a) == b; });
}

std::optional<std::string> resolve_terminal(std::string_view setting, const FindFn& find) {
  if (is_auto_terminal(setting)) {
    for (const auto& t : kAutoTerminals) {
      if (find(t)) return t;
    }
    return std::nullopt;
  }
  // A terminal named in the setting is not replaced by another when it is missing; the caller gets
  // none.
  if (find(setting)) return std::string(setting);
  return std::nullopt;
}

std::string detect_tools_json(std::string_view terminal_setting, const FindFn& find, const FindFn& find_codex) {
  const auto text = [](const std::optional<std::string>& p) {
    // A path may hold bytes that are not valid UTF-8, which JSON text cannot carry, so it is
    // converted first; a tool not found becomes null.
    return p ? util::OrderedJson(util::to_valid_utf8(*p)) : util::OrderedJson(nullptr);
  };
  util::OrderedJson o = util::OrderedJson::object();
  o["platform"] = "linux";
  // Falls back to the setting itself when nothing was found, so a value here does not prove that
  // the terminal is installed.
  o["terminal"] = resolve_terminal(terminal_setting, find).value_or(std::string(terminal_setting));
  o["windowsTerminal"] = false;
  o["pwsh"] = find("pwsh").has_value();
  o["editor"] = text(find("code"));
  o["claude"] = text(find("claude"));
  o["codex"] = text(find_codex("codex"));
  o["git"] = text(find("git"));
  util::OrderedJson terminals = util::OrderedJson::array();
  for (const auto& t : kKnownTerminals) {
    if (find(t)) terminals.push_back(t);
  }
  o["terminals"] = std::move(terminals);
  return util::dump_json(o);
}

}  // namespace vesk::platform
