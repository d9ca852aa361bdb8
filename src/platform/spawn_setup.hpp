#pragma once
// The posix_spawn file actions and attributes of a child that starts clean: signals unblocked and at
// their defaults, and (once `close_inherited` is called) no descriptor past standard error. Released
// on every path out.

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

namespace vesk::platform {

struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;

  // `extra_flags` join the signal flags (e.g. POSIX_SPAWN_SETSID).
  explicit SpawnSetup(short extra_flags = 0) {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // Whatever our threads block or ignore, the child starts with the defaults.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, static_cast<short>(extra_flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
  }
  // Our sockets, database and pipes stay ours even where a library forgot close-on-exec. Actions run
  // in order: call it after any that use a descriptor above standard error.
  void close_inherited() { posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1); }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace vesk::platform
