#pragma once
// Keeps the program's memory, where keys and opened secrets live, out of core dumps and out of
// reach of the user's other processes (no ptrace, no /proc/PID/mem without root).

namespace vesk::platform {

// Marks the process not dumpable, unless the test-only variable VESK_TEST_DUMPABLE is "1" (a
// memory check running as another user than root must still read the program's memory).
// Whether the process is now not dumpable.
bool keep_out_of_dumps();

}  // namespace vesk::platform
