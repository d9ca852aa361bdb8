#include "core/runtime.hpp"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace vesk::core {

struct Runtime::Pools {
  Pools(unsigned tasks, unsigned blocking) : tasks(tasks), blocking(blocking) {}
  asio::thread_pool tasks;
  asio::thread_pool blocking;
};

Runtime::Runtime(unsigned task_threads, unsigned blocking_threads)
    : pools_(std::make_unique<Pools>(task_threads, blocking_threads)) {}

Runtime::~Runtime() { join(); }

void Runtime::spawn(std::function<void()> task) { asio::post(pools_->tasks, std::move(task)); }

void Runtime::spawn_blocking(std::function<void()> task) { asio::post(pools_->blocking, std::move(task)); }

void Runtime::join() {
  pools_->tasks.join();
  pools_->blocking.join();
}

}  // namespace vesk::core
