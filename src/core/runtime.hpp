#pragma once
// The async runtime: a pool for command tasks, one for the session reads and one for blocking work
// (icon fetch, git). Session reads wait for the agents' mutexes and read many files: on a pool of
// their own they never hold the threads the quick commands answer on.

#include <functional>
#include <memory>

namespace vesk::core {

class Runtime {
 public:
  explicit Runtime(unsigned task_threads = 4, unsigned blocking_threads = 4, unsigned session_threads = 4);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void spawn(std::function<void()> task);
  void spawn_blocking(std::function<void()> task);
  void spawn_session(std::function<void()> task);
  // Waits for every queued task; used at exit and by tests.
  void join();

 private:
  struct Pools;
  std::unique_ptr<Pools> pools_;
};

}  // namespace vesk::core
