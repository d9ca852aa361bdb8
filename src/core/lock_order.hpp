#pragma once
// The lock order of the state's mutexes, as marks that are never locked. Each owner declares its
// mutexes ACQUIRED_AFTER the mark before their place and ACQUIRED_BEFORE the one after it, so
// clang's -Wthread-safety-beta (the `thread_safety.*` tests) fails on a mutex taken out of order,
// across owners that cannot name each other's mutexes:
//
//   key_change  <  settings_write  <  security  <  db  <  vault  <  last
//   key_change  <  claude  <  codex  <  last
//
// A mutex may be taken while one to its left is held, never while one to its right is. Security
// and vault are never held together either: each of the keys' operations excludes the other.
// Past `last` come the mutexes that are taken last and hold no other while held: the settings in
// force and the export file last read.

#include "util/mutex.hpp"

namespace vesk::core::lock_order {

// Past the key-change serial, which is taken before any other mutex.
inline util::LockOrderMark after_key_change;
// Past the serial of settings changes, which is held while a change writes db and the lockbox.
inline util::LockOrderMark after_settings_write ACQUIRED_AFTER(after_key_change);
// Past the app lock's state (security), which is never taken while db is held.
inline util::LockOrderMark after_security ACQUIRED_AFTER(after_settings_write);
// Past the database connection.
inline util::LockOrderMark after_db ACQUIRED_AFTER(after_security);
// Past the lockbox key.
inline util::LockOrderMark after_vault ACQUIRED_AFTER(after_db);
// Past the Claude sessions' state, which is taken before the Codex one.
inline util::LockOrderMark after_claude ACQUIRED_AFTER(after_key_change);
// Past the Codex sessions' state.
inline util::LockOrderMark after_codex ACQUIRED_AFTER(after_claude);
// Past every mutex that may hold another.
inline util::LockOrderMark last ACQUIRED_AFTER(after_vault, after_codex);

}  // namespace vesk::core::lock_order
