/*
 * Clears the process's dumpable flag through Linux prctl; a failed call answers false, just as the
 * test opt-out does.
 */
#include "platform/dump_guard.hpp"

#include <sys/prctl.h>

#include <cstdlib>
#include <cstring>

namespace vesk::platform {

bool keep_out_of_dumps() {
  const char* keep = std::getenv("VESK_TEST_DUMPABLE");
  if (keep != nullptr && std::strcmp(keep, "1") == 0) return false;
  return prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
}

}  // namespace vesk::platform
