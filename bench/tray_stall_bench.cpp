// The longest main-thread stall while the program idles with its worker threads and tray: with a
// Codex history of 30,000 sessions against none. The idle-lock thread refreshes the tray's resume
// list every minute; that list must never be built on the main thread.
//   vesk-bench-tray-stall [--seconds=120] [--sessions=30000]
// Each run is a child process of its own (the worker threads never end), started before any thread.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "bench_app.hpp"
#include "codex_history.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kTargetMs = 50;

double flag(int argc, char** argv, const char* name, double fallback) {
  const std::size_t n = std::strlen(name);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return std::atof(argv[i] + n + 1);
  }
  return fallback;
}

// In the child: sets up a home with `sessions` Codex sessions, starts the program with its threads
// and tray on the fake shell, pumps the main queue for `seconds` and returns the longest time one
// pump of the queue took, in ms, to `out`; exits 1 on failure.
[[noreturn]] void idle_run(const fs::path& root, int sessions, double seconds, int out) {
  vesk::bench::isolate_home(root);
  const fs::path codex = root / "home" / ".codex";
  if (sessions > 0) vesk::bench::write_codex_history(codex, sessions, 2, 200);
  vesk::platform::fake::FakePlatform fake;
  auto runtime = std::make_unique<vesk::core::Runtime>(2, 2);
  auto app = std::make_unique<vesk::core::App>(fake.platform(), *runtime);
  vesk::platform::WindowOptions main_window;
  main_window.label = "main";
  main_window.visible = false;
  (void)fake.shell.create_window(main_window);
  vesk::app::install_handlers(*app);
  vesk::app::SetupOptions options;
  options.data_dir = (root / "data").string();
  if (auto ok = vesk::app::setup(*app, options); !ok) {
    std::fprintf(stderr, "setup failed: %s\n", ok.error().text().c_str());
    ::_exit(1);
  }
  double longest = 0;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    const auto start = Clock::now();
    fake.shell.pump();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::fflush(nullptr);
  // The worker threads still use the App and the fake platform: the figure is written and the child
  // leaves here, before returning would destroy them under those threads.
  (void)!::write(out, &longest, sizeof longest);
  ::_exit(0);
}

// Runs idle_run in a child and reads its figure back through a pipe.
double run_child(const fs::path& root, int sessions, double seconds) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::close(fds[0]);
    idle_run(root, sessions, seconds, fds[1]);
  }
  ::close(fds[1]);
  double ms = -1;
  if (::read(fds[0], &ms, sizeof ms) != static_cast<ssize_t>(sizeof ms)) ms = -1;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = flag(argc, argv, "--seconds", 120);
  const int sessions = static_cast<int>(flag(argc, argv, "--sessions", 30000));
  char pattern[] = "/tmp/vesk-tray-stall-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const fs::path root = pattern;
  const double none = run_child(root / "none", 0, seconds);
  const double many = run_child(root / "many", sessions, seconds);
  std::error_code ec;
  fs::remove_all(root, ec);
  if (none < 0 || many < 0) {
    std::fprintf(stderr, "an idle run failed\n");
    return 1;
  }
  const double extra = many - none;
  const bool met = extra <= kTargetMs;
  std::printf("longest main-thread stall over %.0f s idle: no history %.1f ms, %d Codex sessions %.1f ms\n", seconds,
              none, sessions, many);
  std::printf("  difference %.1f ms (target within %.0f ms)%s\n", extra, kTargetMs, met ? "" : "  MISSED");
  return met ? 0 : 1;
}
