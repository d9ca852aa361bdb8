#pragma once
// Threads kept parked between runs, for work that fans out to every core many times, so a run
// pays for no thread start before its work begins.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vesk::util {

class ParkedThreads;

// The runs one caller lent out: destroying it waits until each has returned, as a vector of
// joined threads does. It outlives every run it counts.
class Crew {
 public:
  Crew() = default;
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;
  ~Crew() { wait(); }
  // Waits until every run lent to this crew has returned.
  void wait();

 private:
  friend class ParkedThreads;
  void started(std::size_t n);
  void finished();

  std::mutex mutex_;
  std::condition_variable idle_;
  std::size_t running_ = 0;
};

// Up to `most` threads that sleep until work is lent to them, each started the first time a lend
// finds no idle one (so a pool never used starts none, and start-up pays for none); destroying it
// ends and joins them once their runs have returned. A thread that cannot start only lends fewer.
class ParkedThreads {
 public:
  explicit ParkedThreads(std::size_t most);
  ParkedThreads(const ParkedThreads&) = delete;
  ParkedThreads& operator=(const ParkedThreads&) = delete;
  ~ParkedThreads();

  // Runs `work` once on each of up to `count` idle threads, counted by `crew`; gives how many took
  // it (none when every thread is busy). From any thread, a lent run's own included. `work` must
  // not throw.
  std::size_t lend(std::size_t count, const std::function<void()>& work, Crew& crew);

 private:
  struct Slot;
  void run(Slot& slot);

  const std::size_t most_;
  std::mutex mutex_;
  std::vector<Slot*> idle_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::size_t starting_ = 0;  // threads being started by a lend, not yet in `slots_`
};

}  // namespace vesk::util
