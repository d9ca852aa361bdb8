/*
 * Starts real programs and checks what the child sees and what the parent learns of its end.
 * Children that must show their surroundings are shell scripts writing to a file in a temporary
 * folder, because their standard streams go to the null device. The tests also follow a pid's
 * life: known while running, kept after the end until one poll or wait reports it, then unknown.
 */
#include "platform/posix_processes.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "testing/test_app.hpp"

namespace vesk::platform {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;
namespace fs = std::filesystem;

// Runs a shell script as a child and returns its exit status.
ExitStatus run(PosixProcesses& p, const std::vector<std::string>& argv, const std::string& cwd = {}) {
  auto pid = p.spawn(SpawnOptions{argv, cwd, {{"VESK_PROBE", "probe value"}}});
  EXPECT_TRUE(pid.has_value()) << pid.error();
  if (!pid) return {};
  auto status = p.wait(*pid, 10s);
  EXPECT_TRUE(status.has_value() && status->has_value());
  // Flattens a failed wait and a timeout into an ExitStatus with neither code nor signal, which
  // equals no real ending, so the caller's comparison fails too.
  return status.value_or(std::nullopt).value_or(ExitStatus{});
}

TEST(PosixProcesses, ArgumentsStayAVectorInTheGivenFolder) {
  PosixProcesses p;
  TempDir dir;
  const fs::path out = dir / "out";
  const fs::path work = dir / "a folder";
  fs::create_directory(work);
  // After "sh -c script" the first argument becomes $0, here the output file, and the rest become
  // "$@". The printf format repeats for each argument, so the empty last one still shows as a bare
  // "|"; a shell reading the arguments again would expand or split them.
  const auto status =
      run(p,
          {"/bin/sh", "-c", "{ printf '%s|' \"$@\"; pwd; printf %s \"$VESK_PROBE\"; } > \"$0\"", out.string(),
           "a b", "$(echo hi)", "; rm -rf /", "'", ""},
          work.string());
  EXPECT_EQ(status, (ExitStatus{0, std::nullopt}));
  EXPECT_EQ(testing::read_file(out),
            "a b|$(echo hi)|; rm -rf /|'||" + fs::canonical(work).string() + "\nprobe value");
}

TEST(PosixProcesses, ChildIsDetachedWithNullStreamsAndNoInheritedDescriptors) {
  PosixProcesses p;
  TempDir dir;
  const fs::path out = dir / "out";
  const int leaked = ::open("/dev/null", O_RDONLY);  // no close-on-exec on purpose
  // A lower number would be one of the standard streams, which the child has open anyway.
  ASSERT_GE(leaked, 3);
  // Stream 1 is not examined because the script redirects it to the output file. Field 6 of
  // /proc/PID/stat is the session id, which equals the process's own pid only when it leads the
  // session.
  const std::string script = "{ readlink /proc/$$/fd/0; readlink /proc/$$/fd/2; [ -e /proc/$$/fd/" +
                             std::to_string(leaked) +
                             " ] && echo leaked; sid=$(cut -d' ' -f6 /proc/$$/stat); [ \"$sid\" = $$ ] && "
                             "echo own-session; } > \"$0\"";
  EXPECT_EQ(run(p, {"sh", "-c", script, out.string()}).code, 0);
  ::close(leaked);
  EXPECT_EQ(testing::read_file(out), "/dev/null\n/dev/null\nown-session\n");
}

TEST(PosixProcesses, ReportsExitCodesAndSignalsAndForgetsReportedChildren) {
  PosixProcesses p;
  EXPECT_EQ(run(p, {"sh", "-c", "exit 3"}), (ExitStatus{3, std::nullopt}));

  auto pid = p.spawn(SpawnOptions{{"sleep", "30"}});
  ASSERT_TRUE(pid.has_value());
  EXPECT_EQ(p.poll(*pid).value(), std::nullopt);
  // Running out of time leaves the child running and its pid known, so the kill below still has a
  // target.
  EXPECT_EQ(p.wait(*pid, 20ms).value(), std::nullopt);
  ASSERT_TRUE(p.kill(*pid).has_value());
  auto status = p.wait(*pid, 10s);
  ASSERT_TRUE(status.has_value() && status->has_value());
  EXPECT_EQ(**status, (ExitStatus{std::nullopt, SIGKILL}));
  // Reaped already, and no longer ours to ask about or to signal.
  EXPECT_EQ(::waitpid(static_cast<pid_t>(*pid), nullptr, WNOHANG), -1);
  EXPECT_FALSE(p.poll(*pid).has_value());
  EXPECT_FALSE(p.kill(*pid).has_value());
}

TEST(PosixProcesses, ChildrenNobodyAsksAboutAreReapedAndKillingAnEndedOneIsANoOp) {
  PosixProcesses p;
  auto pid = p.spawn(SpawnOptions{{"true"}});
  ASSERT_TRUE(pid.has_value());
  const fs::path proc = "/proc/" + std::to_string(*pid);
  // A zombie keeps its /proc entry until it is reaped, so the entry vanishing proves the waiter
  // thread did its work. The waiter reaps and records the status under one lock, so the kill and
  // poll below cannot see the child as still running.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (fs::exists(proc) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(fs::exists(proc)) << "left as a zombie";
  EXPECT_TRUE(p.kill(*pid).has_value());
  EXPECT_EQ(p.poll(*pid).value(), (ExitStatus{0, std::nullopt}));
}

TEST(PosixProcesses, StartFailuresCarryTheSystemReason) {
  PosixProcesses p;
  TempDir dir;
  struct Case {
    SpawnOptions options;
    std::string reason;
  };
  // A missing working folder gives the same text as a missing program, because the failed folder
  // change in the child is reported as the spawn's error. The empty argument vector is refused
  // before anything is spawned.
  const Case cases[] = {
      {{{"/no/such/program"}}, "No such file or directory"},
      {{{"no-such-program-vesk"}}, "No such file or directory"},
      {{{"true"}, (dir / "missing").string()}, "No such file or directory"},
      {{{dir.str()}}, "Permission denied"},
      {{}, "no program to start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.argv.empty() ? "" : c.options.argv[0]);
    auto pid = p.spawn(c.options);
    ASSERT_FALSE(pid.has_value());
    EXPECT_EQ(pid.error(), c.reason);
  }
}

}  // namespace
}  // namespace vesk::platform
