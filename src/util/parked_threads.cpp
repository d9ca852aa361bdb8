#include "util/parked_threads.hpp"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

namespace vesk::util {

void Crew::wait() {
  std::unique_lock<std::mutex> hold(mutex_);
  idle_.wait(hold, [&] { return running_ == 0; });
}

void Crew::started(std::size_t n) {
  std::lock_guard<std::mutex> hold(mutex_);
  running_ += n;
}

// Notified under the lock: a waiter that sees the count reach zero may destroy the crew, so
// nothing here touches it after the lock is let go.
void Crew::finished() {
  std::lock_guard<std::mutex> hold(mutex_);
  if (--running_ == 0) idle_.notify_all();
}

struct ParkedThreads::Slot {
  std::mutex mutex;
  std::condition_variable wake;
  std::function<void()> work;  // set while a run is lent
  Crew* crew = nullptr;
  bool stop = false;
  std::thread thread;
};

ParkedThreads::ParkedThreads(std::size_t most) : most_(most) {}

ParkedThreads::~ParkedThreads() {
  for (auto& slot : slots_) {
    {
      std::lock_guard<std::mutex> hold(slot->mutex);
      slot->stop = true;
    }
    slot->wake.notify_one();
  }
  for (auto& slot : slots_) slot->thread.join();
}

std::size_t ParkedThreads::lend(std::size_t count, const std::function<void()>& work, Crew& crew) {
  std::vector<Slot*> taken;
  std::size_t fresh = 0;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    while (taken.size() < count && !idle_.empty()) {
      taken.push_back(idle_.back());
      idle_.pop_back();
    }
    fresh = std::min(count - taken.size(), most_ - slots_.size() - starting_);
    starting_ += fresh;
  }
  // Counted before any can finish, so the crew never sees zero while a run is still to start.
  crew.started(taken.size() + fresh);
  for (Slot* slot : taken) {
    {
      std::lock_guard<std::mutex> hold(slot->mutex);
      slot->work = work;
      slot->crew = &crew;
    }
    slot->wake.notify_one();
  }
  // A new thread starts with its run; it is kept once started, outside the lock, as starting one
  // costs a tenth of a millisecond or more.
  std::size_t started = 0;
  for (; started < fresh; ++started) {
    auto slot = std::make_unique<Slot>();
    slot->work = work;
    slot->crew = &crew;
    try {
      slot->thread = std::thread([this, s = slot.get()] { run(*s); });
    } catch (const std::system_error&) {
      break;
    }
    std::lock_guard<std::mutex> hold(mutex_);
    --starting_;
    slots_.push_back(std::move(slot));
  }
  if (started < fresh) {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      starting_ -= fresh - started;
    }
    for (std::size_t i = started; i < fresh; ++i) crew.finished();
  }
  return taken.size() + started;
}

void ParkedThreads::run(Slot& slot) {
  for (;;) {
    std::function<void()> work;
    Crew* crew = nullptr;
    {
      std::unique_lock<std::mutex> hold(slot.mutex);
      slot.wake.wait(hold, [&] { return slot.stop || slot.work; });
      if (!slot.work) return;  // stopped while idle
      work = std::move(slot.work);
      slot.work = nullptr;
      crew = std::exchange(slot.crew, nullptr);
    }
    work();
    work = nullptr;  // what the run holds goes before its crew is told it is done
    // Idle again before the crew hears of it, so a caller that lends right after its crew is done
    // finds every thread free.
    {
      std::lock_guard<std::mutex> hold(mutex_);
      idle_.push_back(&slot);
    }
    crew->finished();
  }
}

}  // namespace vesk::util
