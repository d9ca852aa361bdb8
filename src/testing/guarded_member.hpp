#pragma once
// A member of an annotated state handed to a test with the mutex that guards it.

#include <mutex>

#include "util/mutex.hpp"

namespace vesk::testing {

// One member of a state with the mutex that guards it: `lock()` gives access while its guard lives.
template <class T>
class GuardedMember {
 public:
  class Locked {
   public:
    explicit Locked(GuardedMember part) : hold_(*part.mu_), value_(part.value_) {}
    T& operator*() { return *value_; }
    T* operator->() { return value_; }

   private:
    std::unique_lock<util::Mutex> hold_;
    T* value_;
  };

  GuardedMember(util::Mutex& mu, T& value) : mu_(&mu), value_(&value) {}
  Locked lock() { return Locked(*this); }

 private:
  util::Mutex* mu_;
  T* value_;
};

}  // namespace vesk::testing
