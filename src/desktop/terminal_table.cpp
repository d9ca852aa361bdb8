/*
 * Builds the command line that opens a terminal in a folder, with an optional title and command. A
 * table holds one row per known terminal; the row is picked by the program's file name, and its
 * option spellings decide how folder, title and command become arguments. Adding a terminal means
 * adding a row, as long as its options fit one of the spellings add_option knows.
 */
#include "desktop/terminal_table.hpp"

#include "util/path.hpp"

namespace vesk::desktop {
namespace {

// Writes one option in the spelling its text shows: "--title=" gives one word "--title=T",
// "--title" gives two, "--title" and "T", and "-p tabtitle=" gives "-p" and "tabtitle=T". An empty
// option means the terminal has none, and the value is dropped.
void add_option(std::vector<std::string>& argv, std::string_view option, const std::string& value) {
  if (option.empty()) return;
  // Tested before the '=' case, because "-p tabtitle=" ends in '=' too and would become a single
  // word.
  if (const auto space = option.find(' '); space != std::string_view::npos) {
    argv.emplace_back(option.substr(0, space));
    argv.push_back(std::string(option.substr(space + 1)) + value);
  } else if (option.back() == '=') {
    argv.push_back(std::string(option) + value);
  } else {
    argv.emplace_back(option);
    argv.push_back(value);
  }
}

}  // namespace

// Each word is put in single quotes, so a shell splits the text back into the same words; an empty
// word stays as ''.
std::string quoted_command_text(const std::vector<std::string>& argv) {
  std::string out;
  for (const auto& word : argv) {
    if (!out.empty()) out.push_back(' ');
    out.push_back('\'');
    for (char c : word) {
      if (c == '\'') {
        // A single quote can't stand inside single quotes, so the quotes close, an escaped one
        // follows and they open again: it's becomes 'it'\''s'.
        out += "'\\''";
      } else {
        out.push_back(c);
      }
    }
    out.push_back('\'');
  }
  return out;
}

// The first row doubles as the fallback for unknown programs, so it has to stay first. The list is
// static, which keeps the references terminal_form returns valid.
const std::vector<TerminalForm>& terminal_forms() {
  // Debian's x-terminal-emulator promises -T and -e; the rest as each terminal documents them.
  static const std::vector<TerminalForm> forms = {
      {"x-terminal-emulator", {}, "", "-T", "-e"},
      {"gnome-terminal", {}, "--working-directory=", "--title=", "--"},
      {"kgx", {}, "--working-directory=", "--title=", "--"},
      {"ptyxis", {"--new-window"}, "--working-directory=", "--title=", "--"},
      {"konsole", {}, "--workdir", "-p tabtitle=", "-e"},
      {"kitty", {}, "--directory", "--title", ""},
      {"alacritty", {}, "--working-directory", "--title", "-e"},
      {"wezterm", {"start"}, "--cwd", "", "--"},
      {"ghostty", {}, "--working-directory=", "--title=", "-e"},
      {"foot", {}, "--working-directory=", "--title=", ""},
      {"xfce4-terminal", {}, "--working-directory=", "--title=", "-x"},
      {"tilix", {}, "--working-directory=", "--title=", "-e", true},
      {"terminator", {}, "--working-directory=", "--title=", "-x"},
      {"xterm", {}, "", "-T", "-e"},
  };
  return forms;
}

const TerminalForm& terminal_form(std::string_view program) {
  // Only the last component counts, so "/usr/bin/kitty" finds the kitty row.
  const std::string_view name = util::file_name_of(program);
  for (const auto& form : terminal_forms()) {
    if (form.name == name) return form;
  }
  return terminal_forms().front();
}

// For kgx, folder /tmp, title T and command ls -l this gives: kgx --working-directory=/tmp
// --title=T -- ls -l.
std::vector<std::string> terminal_argv(const std::string& program, const std::string& folder,
                                       const std::optional<std::string>& title,
                                       const std::optional<std::vector<std::string>>& command) {
  const TerminalForm& form = terminal_form(program);
  std::vector<std::string> argv{program};
  // Subcommands such as the "start" of wezterm must come before the options that belong to them.
  for (auto a : form.leading) argv.emplace_back(a);
  add_option(argv, form.folder, folder);
  if (title && !title->empty()) add_option(argv, form.title, *title);
  // The command goes last, since the words after its option are taken as part of it.
  if (command && !command->empty()) {
    if (!form.command.empty()) argv.emplace_back(form.command);
    // Here the terminal takes the command as one argument: ls -l becomes the single word 'ls'
    // '-l', quotes included.
    if (form.command_as_text) {
      argv.push_back(quoted_command_text(*command));
    } else {
      argv.insert(argv.end(), command->begin(), command->end());
    }
  }
  return argv;
}

}  // namespace vesk::desktop
