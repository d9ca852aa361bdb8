#pragma once
// Restarting the program: the file the running program was started from, as the kernel's link
// names it, and a fresh start of that file. After an update has moved a new program over the
// running one, that path holds the new program, so the restart runs it.

#include <sys/types.h>

#include <string>
#include <string_view>

#include "core/error.hpp"

namespace vesk::desktop {

// The program to run from the text of the running program's link (`/proc/self/exe`). Once the
// file has been replaced the link names it "{path} (deleted)"; that suffix is dropped once.
// Fails with "Couldn't find the running program." for an empty text, one that is only the
// suffix, or one that is not an absolute path.
[[nodiscard]] Result<std::string> relaunch_path(std::string_view link_text);

// The text of `/proc/self/exe`. Fails with "Couldn't find the running program." when the link
// can't be read or is longer than a path may be.
[[nodiscard]] Result<std::string> running_program_link();

// Starts `path` with itself as argv[0] and no other argument, our environment, folder and
// standard streams, and no other descriptor of ours; signals as a freshly started program
// expects them. Returns its pid. Fails with "Couldn't restart Vesk: {reason}" when the file
// can't be run (missing, not executable). The child is not reaped: the caller is about to exit.
[[nodiscard]] Result<pid_t> spawn_program(const std::string& path);

// The restart's start half: reads the link, resolves it and starts the program. Returns the
// path started; fails with the sentences above. The caller ends the process afterwards.
[[nodiscard]] Result<std::string> relaunch_running_program();

}  // namespace vesk::desktop
