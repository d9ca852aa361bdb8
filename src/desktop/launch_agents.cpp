/*
 * Builds the command lines for Claude Code and Codex from the user's settings and opens them in a
 * terminal. A launch takes the program from its setting, adds the words for the launch mode, then
 * the user's extra arguments, and hands the finished argv to launch_in_terminal. The program is
 * looked up before a terminal is opened, so a missing one comes back as an error to the caller.
 * resume_session is the entry that starts from a plain session id and picks the tool.
 */
#include "desktop/launch_agents.hpp"

#include <cstdio>

#include "core/settings.hpp"
#include "util/unicode.hpp"

namespace vesk::desktop {

// The values are matched by position, so their order must follow LaunchSettings' fields. Those are
// all strings, and a swapped pair would still compile.
LaunchSettings launch_settings(const core::Settings& s) {
  return LaunchSettings{s.terminal, s.claude_command, s.claude_args, s.codex_command, s.codex_args};
}

// Quotes may open in the middle of a word and do not end it: --name "a b"c gives --name and a bc.
// A backslash is an ordinary character, and the other kind of quote is kept inside a quoted
// stretch.
std::vector<std::string> split_args(std::string_view text) {
  std::vector<std::string> out;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (char c : text) {
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        word.push_back(c);
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      // Opening a quote already starts a word, so a pair of quotes with nothing between them
      // yields an empty argument instead of vanishing.
      in_word = true;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (in_word) out.push_back(std::move(word));
      // The word has just been moved from, so it is cleared to a known state before reuse.
      word.clear();
      in_word = false;
    } else {
      word.push_back(c);
      in_word = true;
    }
  }
  if (in_word) out.push_back(std::move(word));
  return out;
}

// The result is one program path and is not split, so "/opt/my tools/claude" in quotes keeps its
// blank. Repeated quotes at the ends all go; those inside stay.
std::string unquoted_command(std::string_view command) {
  std::string text = util::trim(command);
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && text[start] == '"') ++start;
  while (end > start && text[end - 1] == '"') --end;
  return text.substr(start, end - start);
}

namespace {

// A mode that neither continues nor resumes adds no words. cont_b may be null, for a tool whose
// continue form is a single word.
void add_mode_words(std::vector<std::string>& argv, const LaunchMode& mode, const char* cont_a,
                    const char* cont_b, const char* resume) {
  if (std::holds_alternative<ContinueLast>(mode)) {
    argv.emplace_back(cont_a);
    if (cont_b != nullptr) argv.emplace_back(cont_b);
  } else if (const auto* r = std::get_if<ResumeSession>(&mode)) {
    argv.emplace_back(resume);
    argv.push_back(r->id);
  }
}

void add_extras(std::vector<std::string>& argv, std::string_view extras) {
  for (auto& a : split_args(util::trim(extras))) argv.push_back(std::move(a));
}

}  // namespace

std::vector<std::string> claude_argv(std::string_view claude_command, std::string_view claude_args,
                                     const LaunchMode& mode) {
  std::string program = unquoted_command(claude_command);
  if (program.empty()) program = "claude";
  std::vector<std::string> argv{program};
  add_mode_words(argv, mode, "--continue", nullptr, "--resume");
  add_extras(argv, claude_args);
  return argv;
}

Result<std::string> find_codex_program(std::string_view codex_command, const Launcher& launcher) {
  const std::string wanted = unquoted_command(codex_command);
  const auto found =
      wanted.empty() || wanted == "codex" ? launcher.find_codex(wanted) : launcher.find(wanted);
  if (!found)
    return fail_message("Codex CLI was not found. Install it or set its executable in Launch settings.");
  const std::string path = unquoted_command(util::to_valid_utf8(*found));
  // The explicit length of 3 keeps the NUL in the searched set; a plain literal would end before
  // it.
  if (path.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
    return fail_message("The Codex command must be an executable path.");
  return path;
}

Result<std::vector<std::string>> codex_argv(const std::string& program, std::string_view codex_args,
                                            const LaunchMode& mode) {
  // A ResumeSession can be built without passing through parse_launch_mode, so the id is checked
  // here before it becomes an argument.
  if (const auto* r = std::get_if<ResumeSession>(&mode)) {
    if (auto again = parse_launch_mode("resume", r->id); !again) return fail(again.error());
  }
  std::vector<std::string> argv{program};
  // Codex uses a subcommand for both cases: "resume --last" to continue, "resume" and the id for a
  // given session.
  add_mode_words(argv, mode, "resume", "--last", "resume");
  add_extras(argv, codex_args);
  return argv;
}

Status launch_claude(Launcher& launcher, std::string_view path, const LaunchSettings& settings,
                     const LaunchMode& mode, const std::optional<std::string>& title) {
  const auto argv = claude_argv(settings.claude_command, settings.claude_args, mode);
  // Looked up as Codex is, so a missing program is told here and not in a terminal's shell.
  if (!launcher.find(argv.front()))
    return fail_message("Claude Code CLI was not found. Install it or set its executable in Launch settings.");
  return launch_in_terminal(launcher, path, settings.terminal, keep_terminal_open(argv), title);
}

// Unlike the Claude launch, the argv carries the path that the lookup returned, not the name from
// the settings.
Status launch_codex(Launcher& launcher, std::string_view path, const LaunchSettings& settings,
                    const LaunchMode& mode, const std::optional<std::string>& title) {
  auto program = find_codex_program(settings.codex_command, launcher);
  if (!program) return fail(program.error());
  auto argv = codex_argv(*program, settings.codex_args, mode);
  if (!argv) return fail(argv.error());
  return launch_in_terminal(launcher, path, settings.terminal, keep_terminal_open(*argv), title);
}

void resume_session(Launcher& launcher, const std::string& cwd, const std::string& session_id,
                    const std::string& label, const std::string& tool, const LaunchSettings& settings) {
  // The lambda gathers a bad id and a failed launch into one Status, so both reach the single
  // message below.
  Status done = [&]() -> Status {
    auto mode = parse_launch_mode("resume", session_id);
    if (!mode) return fail(mode.error());
    if (tool == "codex") return launch_codex(launcher, cwd, settings, *mode, label);
    return launch_claude(launcher, cwd, settings, *mode, label);
  }();
  if (!done) std::fprintf(stderr, "resume: %s\n", done.error().text().c_str());
}

}  // namespace vesk::desktop
