#pragma once
// A value behind its own mutex. `lock()` hands out a guard that gives access while it lives.

#include <mutex>
#include <utility>

namespace vesk::util {

template <class T>
class Guarded {
 public:
  class Locked {
   public:
    explicit Locked(Guarded& owner) : lock_(owner.mutex_), value_(&owner.value_) {}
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
