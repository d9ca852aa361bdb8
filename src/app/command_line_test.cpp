/*
 * Checks the action and the start of the text for several command lines, and that the help names
 * the data folder.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

namespace vesk::app {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, ReadsHelpVersionAndRefusesTheRest) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string starts_with;
  };
  const std::vector<Case> cases = {
      {{}, Action::Run, ""},
      {{"--help"}, Action::PrintAndExit, "Usage: vesk-desktop [--help | --version]\n"},
      {{"-h"}, Action::PrintAndExit, "Usage: vesk-desktop"},
      {{"--version"}, Action::PrintAndExit, std::string("Vesk ") + VESK_VERSION + "\n"},
      {{"--version", "--bogus"}, Action::PrintAndExit, "Vesk "},
      {{"--bogus"}, Action::Refuse, "vesk-desktop: unknown argument '--bogus'\n"},
      {{"notes.md", "--help"}, Action::Refuse, "vesk-desktop: unknown argument 'notes.md'\n"},
  };
  for (const auto& c : cases) {
    // The row without arguments has no front element to name.
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
    const CommandLine read = read_command_line(c.args, "vesk-desktop");
    EXPECT_EQ(read.action, c.action);
    // Compares only as many characters as the row gives, so the full usage need not be repeated;
    // the empty string of the first row matches any text.
    EXPECT_EQ(read.text.substr(0, c.starts_with.size()), c.starts_with);
  }
}

TEST(CommandLine, TheUsageNamesTheDataFolder) {
  EXPECT_NE(read_command_line({"--help"}, "vesk").text.find("$XDG_DATA_HOME/app.vesk.desktop"), std::string::npos);
}

}  // namespace
}  // namespace vesk::app
