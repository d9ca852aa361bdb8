#pragma once
// A value behind its own mutex. `lock()` hands out a guard that gives access while it lives.

#include <mutex>
#include <optional>
#include <utility>

namespace vesk::util {

template <class T>
class Guarded {
 public:
  class Locked {
   public:
    explicit Locked(Guarded& owner) : lock_(owner.mutex_), value_(&owner.value_) {}
    Locked(Guarded& owner, std::try_to_lock_t) : lock_(owner.mutex_, std::try_to_lock), value_(&owner.value_) {}
    bool owns() const { return lock_.owns_lock(); }
    T& operator*() { return *value_; }
    T* operator->() { return value_; }
    T& get() { return *value_; }

   private:
    std::unique_lock<std::mutex> lock_;
    T* value_;
  };

  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  Locked lock() { return Locked(*this); }

  // The guard when the mutex is free right now, else none.
  std::optional<Locked> try_lock() {
    Locked held(*this, std::try_to_lock);
    if (!held.owns()) return std::nullopt;
    return held;
  }

  // A copy taken under the lock, for readers that must not hold it.
  T copy() {
    std::lock_guard<std::mutex> hold(mutex_);
    return value_;
  }

 private:
  std::mutex mutex_;
  T value_;
};

}  // namespace vesk::util
