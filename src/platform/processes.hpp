#pragma once
// Starting programs: an argument vector, never a shell string.
//
// Every child is detached: it gets a session of its own (so it outlives us and ignores our
// terminal's signals) and its standard streams read and write the null device. One waiter thread
// per child reaps it as soon as it ends, so no zombie is left whether or not anyone asks after it.
// A pid stays known until a poll or wait has reported it ended once.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace vesk::platform {

struct SpawnOptions {
  std::vector<std::string> argv;                      // argv[0]: a path, or a bare name looked up on PATH
  std::string cwd;                                    // working folder; empty: ours
  std::map<std::string, std::string> env_overrides;   // added to (or replacing in) our environment
};

// How a child ended: its exit code, or the signal that ended it.
struct ExitStatus {
  std::optional<int> code;
  std::optional<int> signal;
  bool operator==(const ExitStatus&) const = default;
};

class Processes {
 public:
  virtual ~Processes() = default;
  // The child's pid. Fails with the system's reason when it cannot be started (no such program,
  // no such folder, not executable).
  virtual PResult<std::int64_t> spawn(const SpawnOptions& options) = 0;
  // None while the child runs, its status once it has ended. An unknown pid is an error.
  virtual PResult<std::optional<ExitStatus>> poll(std::int64_t pid) = 0;
  // Waits at most `timeout` for the child to end; none when it still runs then (it is not killed).
  virtual PResult<std::optional<ExitStatus>> wait(std::int64_t pid, std::chrono::milliseconds timeout) = 0;
  // SIGKILL to a child that has not ended; a child that has ended already is left alone (its pid
  // may belong to another process by now).
  virtual PStatus kill(std::int64_t pid) = 0;
};

}  // namespace vesk::platform
