// vesk-invoke: runs commands against a data folder with no display.
//   vesk-invoke --data DIR [--locked] [--clock MS] < requests.jsonl

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "invoke_session.hpp"

// Turns the arguments into InvokeOptions and gives the standard streams to run_invoke, whose
// result becomes the exit code; bad usage ends with 2 before a request is read.
int main(int argc, char** argv) {
  vesk::invoke::InvokeOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The bound check sends a trailing --data, with no value after it, to the usage branch.
    if (arg == "--data" && i + 1 < argc) {
      options.data_dir = argv[++i];
    } else if (arg == "--locked") {
      options.locked = true;
    } else if (arg == "--clock" && i + 1 < argc) {
      options.clock_ms = std::strtoll(argv[++i], nullptr, 10);
    } else {
      std::cerr << "usage: vesk-invoke --data DIR [--locked] [--clock MS]\n";
      return 2;
    }
  }
  if (options.data_dir.empty()) {
    std::cerr << "usage: vesk-invoke --data DIR [--locked] [--clock MS]\n";
    return 2;
  }
  return vesk::invoke::run_invoke(std::cin, std::cout, std::cerr, options);
}
