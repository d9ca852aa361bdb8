#pragma once
// Mutexes that clang's thread-safety analysis knows (util/thread_annotations.hpp), and the scoped
// locks that hold them. Members they guard are declared GUARDED_BY the mutex.

#include <mutex>
#include <shared_mutex>

#include "util/thread_annotations.hpp"

namespace vesk::util {

class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mu_.lock(); }
  void unlock() RELEASE() { mu_.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return mu_.try_lock(); }

 private:
  std::mutex mu_;
};

class CAPABILITY("mutex") SharedMutex {
 public:
  void lock() ACQUIRE() { mu_.lock(); }
  void unlock() RELEASE() { mu_.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return mu_.try_lock(); }
  void lock_shared() ACQUIRE_SHARED() { mu_.lock_shared(); }
  void unlock_shared() RELEASE_SHARED() { mu_.unlock_shared(); }
  bool try_lock_shared() VESK_THREAD_ATTRIBUTE(try_acquire_shared_capability(true)) {
    return mu_.try_lock_shared();
  }

 private:
  std::shared_mutex mu_;
};

// Holds `mu` for its scope.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mu) ACQUIRE(mu) : mu_(mu) { mu_.lock(); }
  // Takes over `mu`, already held (after a try_lock that succeeded).
  MutexLock(Mutex& mu, std::adopt_lock_t) REQUIRES(mu) : mu_(mu) {}
  ~MutexLock() RELEASE() { mu_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mu_;
};

// A place in the lock order that is never locked: a mutex declared ACQUIRED_AFTER one mark and
// ACQUIRED_BEFORE the next sits between them, so mutexes of different owners, which cannot name
// each other, are still ordered (core/lock_order.hpp).
struct CAPABILITY("lock order") LockOrderMark {};

}  // namespace vesk::util
