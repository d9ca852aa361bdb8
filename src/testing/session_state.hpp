#pragma once
// The agents' session caches as tests and benchmarks look at them or hold them, past their owner.

#include "agents/session_state.hpp"
#include "core/app_state.hpp"
#include "testing/guarded_member.hpp"
#include "testing/state_pass.hpp"

namespace vesk::agents {
class Sessions;
}

namespace vesk::testing {

// Tests are not analysed: the members are handed out with their mutexes, not under them.
inline GuardedMember<agents::ClaudeState> claude(core::AppState& state) NO_THREAD_SAFETY_ANALYSIS {
  agents::SessionsState& sessions = state.sessions(StatePass::of<agents::Sessions>());
  return {sessions.claude_mu, sessions.claude};
}

inline GuardedMember<agents::CodexHistory> codex(core::AppState& state) NO_THREAD_SAFETY_ANALYSIS {
  agents::SessionsState& sessions = state.sessions(StatePass::of<agents::Sessions>());
  return {sessions.codex_mu, sessions.codex};
}

}  // namespace vesk::testing
