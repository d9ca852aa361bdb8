#pragma once
// The keys' state as tests set it up and look at it, past its owner.

#include <mutex>
#include <optional>
#include <string>

#include "core/app_state.hpp"
#include "core/key_state.hpp"
#include "testing/state_pass.hpp"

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

// Tests are not analysed: the members are handed out with their mutexes, not under them.
inline GuardedMember<core::SecurityState> security(core::AppState& state) NO_THREAD_SAFETY_ANALYSIS {
  core::KeyState& keys = state.keys(StatePass::of<core::Keys>());
  return {keys.security_mu, keys.security};
}

inline GuardedMember<core::LockboxState> vault(core::AppState& state) NO_THREAD_SAFETY_ANALYSIS {
  core::KeyState& keys = state.keys(StatePass::of<core::Keys>());
  return {keys.vault_mu, keys.vault};
}

inline util::SharedMutex& key_change(core::AppState& state) {
  return state.keys(StatePass::of<core::Keys>()).key_change;
}

inline util::Guarded<std::optional<std::string>>& last_import(core::AppState& state) {
  return state.last_import(StatePass::of<lockbox::ImportFiles>());
}

}  // namespace vesk::testing
