#include "platform/dump_guard.hpp"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace vesk::platform {
namespace {

// In a child, so the test program itself stays as it was; the child's exit code is its
// dumpable flag (or 9 when the call's answer disagrees with it).
int dumpable_after_guard(const char* variable) {
  const pid_t child = fork();
  if (child == 0) {
    if (variable != nullptr) setenv("VESK_TEST_DUMPABLE", variable, 1);
    else unsetenv("VESK_TEST_DUMPABLE");
    const bool guarded = keep_out_of_dumps();
    const int dumpable = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
    _exit(guarded == (dumpable == 0) ? dumpable : 9);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DumpGuard, TheProgramIsNotDumpableUnlessATestAsksToReadIt) {
  EXPECT_EQ(dumpable_after_guard(nullptr), 0);
  EXPECT_EQ(dumpable_after_guard("0"), 0);
  EXPECT_EQ(dumpable_after_guard("1"), 1);
}

}  // namespace
}  // namespace vesk::platform
