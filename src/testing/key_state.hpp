#pragma once
// The keys' state as tests set it up and look at it, past its owner.

#include "core/app_state.hpp"
#include "core/key_state.hpp"
#include "testing/guarded_member.hpp"
#include "testing/state_pass.hpp"

namespace vesk::testing {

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

}  // namespace vesk::testing
