#pragma once
// What the program's command line asks for. Read before any set-up: `--help` and `--version`
// never create the data folder or reach a running Vesk.

#include <string>
#include <vector>

namespace vesk::app {

struct CommandLine {
  enum class Action { Run, PrintAndExit, Refuse };
  Action action = Action::Run;
  // For PrintAndExit: the text for stdout (exit 0). For Refuse: the sentence for stderr (exit 2).
  std::string text;
};

// `args` are the arguments after the program's name; `program` is its name as shown in the usage.
[[nodiscard]] CommandLine read_command_line(const std::vector<std::string>& args, const std::string& program);

}  // namespace vesk::app
