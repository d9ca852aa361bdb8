#pragma once
// The async runtime: a pool for command tasks and one for blocking work (icon fetch, git).

#include <functional>
#include <memory>

namespace vesk::core {

class Runtime {
 public:
  explicit Runtime(unsigned task_threads = 4, unsigned blocking_threads = 4);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void spawn(std::function<void()> task);
  void spawn_blocking(std::function<void()> task);
  // Waits for every queued task; used at exit and by tests.
  void join();

 private:
  struct Pools;
  std::unique_ptr<Pools> pools_;
};

}  // namespace vesk::core
