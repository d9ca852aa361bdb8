// A stand-in for the program in the restart test, built once per version: it says its version,
// pid and the link of its own file, restarts through the restart module on SIGUSR1 and ends on
// SIGTERM. Its lines go to standard output, which the new program shares.

#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "desktop/relaunch.hpp"

namespace {

std::string own_link() {
  auto link = vesk::desktop::running_program_link();
  return link ? *link : "unreadable: " + link.error().text();
}

}  // namespace

int main() {
  // Blocked before the first line, so a signal sent after it is never lost to the default action.
  sigset_t wanted;
  sigemptyset(&wanted);
  sigaddset(&wanted, SIGUSR1);
  sigaddset(&wanted, SIGTERM);
  sigprocmask(SIG_BLOCK, &wanted, nullptr);
  std::printf("version %s pid %d exe %s\n", VESK_STUB_VERSION, static_cast<int>(::getpid()), own_link().c_str());
  std::fflush(stdout);
  for (;;) {
    int signal = 0;
    if (sigwait(&wanted, &signal) != 0) return 2;
    if (signal == SIGTERM) return 0;
    std::printf("restarting from %s\n", own_link().c_str());
    std::fflush(stdout);
    auto started = vesk::desktop::relaunch_running_program();
    if (!started) {
      std::printf("restart failed: %s\n", started.error().text().c_str());
      return 1;
    }
    return 0;
  }
}
