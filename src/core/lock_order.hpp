#pragma once
// The lock order of the state's mutexes, as marks that are never locked. Each owner declares its
// mutexes ACQUIRED_AFTER the mark before their place and ACQUIRED_BEFORE the one after it, so
// clang's -Wthread-safety-beta (the `thread_safety.*` tests) fails on a mutex taken out of order,
// across owners that cannot name each other's mutexes:
//
//   key_change  <  security  <  db  <  vault
//   key_change  <  claude  <  codex
//
// A mutex may be taken while one to its left is held, never while one to its right is. Security
// and vault are never held together either: each of the keys' operations excludes the other.
// The import files' mutex (lockbox/import_state.hpp) is never held with another, so has no place.

#include "util/mutex.hpp"

namespace vesk::core::lock_order {

// Past the key-change serial, which is taken before any other mutex.
inline util::LockOrderMark after_key_change;
// Past the app lock's state (security), which is never taken while db is held.
inline util::LockOrderMark after_security ACQUIRED_AFTER(after_key_change);
// Past the database connection.
inline util::LockOrderMark after_db ACQUIRED_AFTER(after_security);
// Past the Claude sessions' state, which is taken before the Codex one.
inline util::LockOrderMark after_claude ACQUIRED_AFTER(after_key_change);

}  // namespace vesk::core::lock_order
