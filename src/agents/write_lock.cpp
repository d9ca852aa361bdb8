/*
 * Hands out the lock as a movable Held and marks it poisoned when a holder is destroyed by an
 * exception thrown since it was taken.
 */
#include "agents/write_lock.hpp"

#include <exception>

namespace vesk::agents {

WriteLock::Held::Held(WriteLock& lock)
    : lock_(&lock), guard_(lock.mutex_), exceptions_at_entry_(std::uncaught_exceptions()) {}

WriteLock::Held::Held(Held&& other) noexcept
    : lock_(other.lock_), guard_(std::move(other.guard_)), exceptions_at_entry_(other.exceptions_at_entry_) {
  other.lock_ = nullptr;
}

WriteLock::Held::~Held() {
  // Runs before guard_ is destroyed, so the mutex is still held for this write. A count above the
  // one at entry means a newer exception is unwinding.
  if (lock_ != nullptr && guard_.owns_lock() && std::uncaught_exceptions() > exceptions_at_entry_) lock_->poisoned_ = true;
}

Result<WriteLock::Held> WriteLock::take() {
  Held held(*this);
  if (poisoned_) return fail_message("File writing is unavailable.");
  return Result<Held>(std::move(held));
}

WriteLock& agent_write_lock() {
  static WriteLock lock;
  return lock;
}

}  // namespace vesk::agents
