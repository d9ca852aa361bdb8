#pragma once
// The real process starter on POSIX systems: posix_spawn into a new session with the standard
// streams on the null device and no other descriptor inherited; one reaping thread per child.

#include <memory>

#include "platform/processes.hpp"

namespace vesk::platform {

class PosixProcesses final : public Processes {
 public:
  PosixProcesses();
  ~PosixProcesses() override;
  PResult<std::int64_t> spawn(const SpawnOptions& options) override;
  PResult<std::optional<ExitStatus>> poll(std::int64_t pid) override;
  PResult<std::optional<ExitStatus>> wait(std::int64_t pid, std::chrono::milliseconds timeout) override;
  PStatus kill(std::int64_t pid) override;

  struct Children;  // shared with the waiter threads, which may outlive this object

 private:
  std::shared_ptr<Children> children_;
};

}  // namespace vesk::platform
