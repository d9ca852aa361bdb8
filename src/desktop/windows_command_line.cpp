/*
 * Builds the Windows processes for a terminal, an agent inside it, an editor or Explorer, and
 * joins each into one command line. An agent's line comes from claude_command_line or
 * codex_command_line and goes into terminal_process as a raw argument, so that the shell splits it
 * rather than the argument convention. command_line then quotes the program and the arguments that
 * aren't raw. Nothing here starts a process, and PATH is reached only through the caller's find
 * function.
 */
#include "desktop/windows_command_line.hpp"

#include <algorithm>

#include "util/unicode.hpp"

namespace vesk::desktop::windows {
namespace {

bool ascii_ieq(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) {
             return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
           };
           return lower(x) == lower(y);
         });
}

// Both word strings bring their own leading space, so the result is appended straight to a
// command; any other mode adds nothing.
std::string regular_mode_words(const LaunchMode& mode, const char* cont, const char* resume) {
  if (std::holds_alternative<ContinueLast>(mode)) return cont;
  if (const auto* r = std::get_if<ResumeSession>(&mode)) return resume + r->id;
  return {};
}

void append_args(std::string& line, std::string_view args) {
  const std::string extra = util::trim(args);
  if (!extra.empty()) line += " " + extra;
}

}  // namespace

std::string quote_argument(std::string_view arg) {
  const bool quote = arg.empty() || arg.find_first_of(" \t") != std::string_view::npos;
  std::string out;
  if (quote) out.push_back('"');
  // Length of the backslash run just before the current character. The run is already written when
  // a quote arrives, so run + 1 more are added: a\"b has a run of 1, gets two more and becomes
  // a\\\"b.
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
    } else {
      if (c == '"') out.append(backslashes + 1, '\\');
      backslashes = 0;
    }
    out.push_back(c);
  }
  if (quote) {
    // Without this a trailing backslash would escape the closing quote. An unquoted argument has
    // no closing quote, so its trailing backslashes stay single.
    out.append(backslashes, '\\');
    out.push_back('"');
  }
  return out;
}

std::string command_line(const Process& process) {
  std::string line = quote_argument(process.program);
  for (const Arg& a : process.args) line += " " + (a.raw ? a.text : quote_argument(a.text));
  return line;
}

std::string working_folder(std::string_view trimmed_path) {
  const std::string text = util::to_valid_utf8(trimmed_path);
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\\' || text[end - 1] == '/')) --end;
  return end < 3 ? text : text.substr(0, end);
}

// The folder enters the arguments only for wt. For the other terminals the returned Process
// doesn't carry it, so the caller must apply it when starting the process.
Process terminal_process(std::string_view resolved, const std::string& folder,
                         const std::optional<std::string>& title, const std::optional<std::string>& command,
                         const platform::FindFn& find) {
  const bool titled = title && !title->empty();
  const auto found = [&](const char* exe) { return find(exe).value_or(exe); };
  Process p;
  if (resolved == "wt") {
    p.program = found("wt.exe");
    p.args = {{"-w"}, {"0"}, {"nt"}, {"-d"}, {folder}};
    if (titled) p.args.insert(p.args.end(), {{"--title"}, {*title}});
    if (command) p.args.insert(p.args.end(), {{"cmd.exe"}, {"/k"}, {*command, true}});
    return p;
  }
  p.flags = kCreateNewConsole;
  if (resolved == "pwsh" || resolved == "powershell") {
    // PowerShell takes no window title from us.
    p.program = found(resolved == "pwsh" ? "pwsh.exe" : "powershell.exe");
    p.args = {{"-NoLogo"}};
    // -Command takes everything after it as the command, so it must come last; -NoExit keeps the
    // shell open afterwards.
    if (command) p.args.insert(p.args.end(), {{"-NoExit"}, {"-Command"}, {*command, true}});
    return p;
  }
  p.program = "cmd.exe";
  if (titled && command) {
    // Raw, because cmd must see && unquoted to run two commands. This relies on the title being
    // cleaned already: a shell character left in it would be read as syntax.
    p.args = {{"/k"}, {"title " + *title + " && " + *command, true}};
  } else if (command) {
    p.args = {{"/k"}, {*command, true}};
  } else if (titled) {
    p.args = {{"/k"}, {"title " + *title, true}};
  }
  return p;
}

std::string claude_command_line(std::string_view claude_command, std::string_view claude_args,
                                const LaunchMode& mode) {
  std::string command = util::trim(claude_command);
  if (command.empty()) command = "claude";
  // The command is quoted as a whole, so options belong in claude_args: "claude --x" given here
  // would become one quoted program name.
  if (command.find(' ') != std::string::npos && command.front() != '"') command = "\"" + command + "\"";
  std::string line = command + regular_mode_words(mode, " --continue", " --resume ");
  append_args(line, claude_args);
  return line;
}

Result<std::string> codex_command_line(std::string_view codex_path, std::string_view resolved,
                                       const LaunchMode& mode, std::string_view codex_args) {
  const std::string path(codex_path);
  std::string line;
  if (resolved == "pwsh" || resolved == "powershell") {
    std::string doubled;
    for (char c : path) {
      doubled.push_back(c);
      if (c == '\'') doubled.push_back('\'');
    }
    line = "& '" + doubled + "'";
  } else {
    // cmd expands %NAME% even inside double quotes, does the same with ! under delayed expansion,
    // and a quote would end the quoting. wt takes this branch too, since it runs the line in
    // cmd.exe.
    if (path.find_first_of("%!\"") != std::string::npos)
      return fail_message("Use PowerShell for a Codex path containing %, ! or quotes.");
    const bool bare = std::all_of(path.begin(), path.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
             std::string_view("_-.:\\/").find(c) != std::string_view::npos;
    });
    line = bare ? path : "\"" + path + "\"";
  }
  if (const auto* r = std::get_if<ResumeSession>(&mode)) {
    // Only the check matters here, as the id goes into the shell line unquoted.
    auto again = parse_launch_mode("resume", r->id);
    if (!again) return fail(again.error());
  }
  line += regular_mode_words(mode, " resume --last", " resume ");
  append_args(line, codex_args);
  return line;
}

Process editor_process(const std::string& editor, const std::string& path) {
  const auto dot = editor.rfind('.');
  const auto slash = editor.find_last_of("\\/");
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string_view ext = has_ext ? std::string_view(editor).substr(dot + 1) : std::string_view();
  if (ascii_ieq(ext, "cmd") || ascii_ieq(ext, "bat")) {
    // With more than two quotes in the line, cmd /c strips the first and the last. The outer pair
    // is there to be stripped, which leaves the editor and the path each in their own quotes.
    return Process{"cmd.exe", {{"/c \"\"" + editor + "\" \"" + path + "\"\"", true}}, kCreateNoWindow};
  }
  return Process{editor, {{path}}, 0};
}

Process reveal_process(std::string path, bool is_file) {
  path = util::to_valid_utf8(path);
  std::replace(path.begin(), path.end(), '/', '\\');
  // Raw, because the quotes must go around the path alone; regular quoting would wrap /select, as
  // well.
  if (is_file) return Process{"explorer.exe", {{"/select,\"" + path + "\"", true}}, 0};
  return Process{"explorer.exe", {{path}}, 0};
}

}  // namespace vesk::desktop::windows
