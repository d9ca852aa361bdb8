/*
 * Turns the arguments into an action and a text; printing and exiting are left to the caller.
 */
#include "app/command_line.hpp"

#include <fmt/format.h>

#include "core/data_dir.hpp"

namespace vesk::app {

namespace {

std::string usage(const std::string& program) {
  return fmt::format(
      "Usage: {0} [--help | --version]\n"
      "Starts Vesk, or shows its window when Vesk is already running.\n"
      "\n"
      "  -h, --help     print this help and exit\n"
      "      --version  print the version and exit\n"
      "\n"
      "Vesk keeps its data in $XDG_DATA_HOME/{1} (by default ~/.local/share/{1}).\n",
      program, core::kAppIdentifier);
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& args, const std::string& program) {
  // The first option decides, as in most programs: `--version --bogus` prints the version.
  for (const std::string& arg : args) {
    // Every path through the body returns, so only the first argument is looked at: notes.md
    // followed by --help is refused for notes.md.
    if (arg == "-h" || arg == "--help") return {CommandLine::Action::PrintAndExit, usage(program)};
    if (arg == "--version") return {CommandLine::Action::PrintAndExit, fmt::format("Vesk {}\n", VESK_VERSION)};
    return {CommandLine::Action::Refuse,
            fmt::format("{0}: unknown argument '{1}'\nTry '{0} --help' for what it takes.\n", program, arg)};
  }
  // Reached only without arguments; the defaults are Run and an empty text.
  return {};
}

}  // namespace vesk::app
