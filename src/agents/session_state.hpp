#pragma once
// The sessions' part of AppState, which AppState holds without knowing it: only `Sessions`
// (agents/sessions.cpp), setup and the tests include this header. Each member names the mutex that
// guards it.

#include "agents/session_caches.hpp"
#include "core/lock_order.hpp"
#include "util/mutex.hpp"
#include "util/thread_annotations.hpp"

namespace vesk::agents {

struct SessionsState {
  // The Claude caches; a listing of both agents holds it while it takes the Codex one.
  util::Mutex claude_mu ACQUIRED_AFTER(core::lock_order::after_key_change)
      ACQUIRED_BEFORE(core::lock_order::after_claude);
  ClaudeState claude GUARDED_BY(claude_mu);

  // The Codex caches; taken only with the Claude mutex held.
  util::Mutex codex_mu ACQUIRED_AFTER(core::lock_order::after_claude)
      ACQUIRED_BEFORE(core::lock_order::after_codex);
  CodexHistory codex GUARDED_BY(codex_mu);
};

}  // namespace vesk::agents
