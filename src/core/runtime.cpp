/*
 * Holds three separate thread pools and posts each kind of task to its own, so a backlog in one
 * takes no threads from the others. The destructor joins them, so queued tasks finish before the
 * pools go.
 */
#include "core/runtime.hpp"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace vesk::core {

struct Runtime::Pools {
  Pools(unsigned tasks, unsigned blocking, unsigned sessions) : tasks(tasks), blocking(blocking), sessions(sessions) {}
  asio::thread_pool tasks;
  asio::thread_pool blocking;
  asio::thread_pool sessions;
};

Runtime::Runtime(unsigned task_threads, unsigned blocking_threads, unsigned session_threads)
    : pools_(std::make_unique<Pools>(task_threads, blocking_threads, session_threads)) {}

Runtime::~Runtime() { join(); }

void Runtime::spawn(std::function<void()> task) { asio::post(pools_->tasks, std::move(task)); }

void Runtime::spawn_blocking(std::function<void()> task) { asio::post(pools_->blocking, std::move(task)); }

void Runtime::spawn_session(std::function<void()> task) { asio::post(pools_->sessions, std::move(task)); }

void Runtime::join() {
  // The blocking pool is joined last, so work that session or command tasks hand to it while they
  // finish is still run.
  pools_->sessions.join();
  pools_->tasks.join();
  pools_->blocking.join();
}

}  // namespace vesk::core
