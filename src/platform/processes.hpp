#pragma once
// Starting programs: an argument vector, never a shell string.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace vesk::platform {

struct SpawnOptions {
  std::vector<std::string> argv;  // argv[0] is the program path
  std::string cwd;
  std::map<std::string, std::string> env_overrides;
  bool capture_output = false;  // stdout into the result of wait()
  bool detached = false;        // outlives us; never waited for
};

struct ProcessResult {
  std::optional<int> exit_code;  // none when killed or still running
  std::string output;
};

class Processes {
 public:
  virtual ~Processes() = default;
  virtual PResult<std::int64_t> spawn(const SpawnOptions& options) = 0;
  // Waits at most `timeout`; kills the process when it is still running then.
  virtual PResult<ProcessResult> wait(std::int64_t pid, std::chrono::milliseconds timeout) = 0;
  virtual PStatus kill(std::int64_t pid) = 0;
};

}  // namespace vesk::platform
