#include "desktop/relaunch.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>

#include "desktop/updater.hpp"
#include "platform/posix_processes.hpp"
#include "testing/test_app.hpp"
#include "testing/update_feed.hpp"

namespace vesk::desktop {
namespace {

using namespace std::chrono_literals;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

TEST(RelaunchPath, DropsTheDeletedMarkOnceAndRefusesWhatIsNoPath) {
  const struct {
    const char* link;
    const char* path;
  } cases[] = {
      {"/opt/vesk/vesk-desktop", "/opt/vesk/vesk-desktop"},
      {"/opt/vesk/vesk-desktop (deleted)", "/opt/vesk/vesk-desktop"},
      {"/home/a b/old (deleted) copy/vesk", "/home/a b/old (deleted) copy/vesk"},
      {"/opt/vesk/vesk (deleted) (deleted)", "/opt/vesk/vesk (deleted)"},
      {"/opt/vesk/vesk(deleted)", "/opt/vesk/vesk(deleted)"},
      {"/", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    auto got = relaunch_path(c.link);
    ASSERT_TRUE(got) << got.error().text();
    EXPECT_EQ(*got, c.path);
  }
  for (const char* refused : {"", " (deleted)", "vesk-desktop", "vesk-desktop (deleted)", "./vesk-desktop"}) {
    SCOPED_TRACE(refused);
    auto got = relaunch_path(refused);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text(), "Couldn't find the running program.");
  }
}

TEST(SpawnProgram, FailsWithTheSystemsReasonWhenTheFileCantRun) {
  TempDir dir;
  const std::string plain = (dir / "not-executable").string();
  write_file(plain, "#!/bin/sh\nexit 0\n");
  ::chmod(plain.c_str(), 0644);
  const struct {
    std::string path;
    const char* sentence;
  } cases[] = {
      {(dir / "missing").string(), "Couldn't restart Vesk: No such file or directory"},
      {plain, "Couldn't restart Vesk: Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto pid = spawn_program(c.path);
    ASSERT_FALSE(pid);
    EXPECT_EQ(pid.error().text(), c.sentence);
  }
}

// The lines a child writes, each waited for at most `wait`.
class LineReader {
 public:
  explicit LineReader(platform::ChildOutput& output) : output_(output) {}
  // The next line without its newline; none when the pipe closes or nothing comes in time.
  std::optional<std::string> next(std::chrono::milliseconds wait = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (buffer_.find('\n') == std::string::npos) {
      if (!fill(deadline)) return std::nullopt;
    }
    const auto end = buffer_.find('\n');
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return line;
  }
  // True once every writer has closed the pipe, with nothing more said, within `wait`.
  bool closed(std::chrono::milliseconds wait = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!eof_ && buffer_.empty()) {
      if (!fill(deadline) && !eof_) return false;
    }
    return eof_ && buffer_.empty();
  }

 private:
  bool fill(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (eof_ || left <= 0ms) return false;
    char chunk[512];
    auto n = output_.read(chunk, sizeof chunk, left);
    if (!n) return false;
    if (!*n) return true;  // nothing yet: the deadline decides
    if (**n == 0) {
      eof_ = true;
      return false;
    }
    buffer_.append(chunk, **n);
    return true;
  }

  platform::ChildOutput& output_;
  std::string buffer_;
  bool eof_ = false;
};

// Ends whatever is left of a stub's process group (the restarted stub joins it) when a check fails.
struct GroupGuard {
  pid_t group;
  bool armed = true;
  ~GroupGuard() {
    if (armed) ::kill(-group, SIGKILL);
  }
};

// The stub's next "version {v} pid {pid} exe {link}" line; pid 0 and the raw text when it isn't one.
struct StubLine {
  std::string version;
  pid_t pid = 0;
  std::string exe;
  std::string raw;
};
StubLine next_stub_line(LineReader& lines) {
  static const std::regex form("version (\\S+) pid (\\d+) exe (.+)");
  StubLine said;
  said.raw = lines.next().value_or("(nothing said)");
  std::smatch m;
  if (std::regex_match(said.raw, m, form)) {
    said.version = m[1];
    said.pid = static_cast<pid_t>(std::stol(m[2]));
    said.exe = m[3];
  }
  return said;
}

TEST(Restart, TheRunningProgramUpdatedOverHttpsRestartsIntoTheNewOne) {
  TempDir dir;
  testing::LoopbackUpdateFeed feed(dir.path());
  if (!feed.error().empty()) GTEST_SKIP() << feed.error();
  const std::string new_program = read_file(VESK_RELAUNCH_STUB_2);
  feed.publish("2.0.0", new_program);
  std::filesystem::create_directories(dir / "bin");
  const std::string program = (dir / "bin" / "vesk-desktop").string();
  std::filesystem::copy_file(VESK_RELAUNCH_STUB_1, program);
  ::chmod(program.c_str(), 0755);

  platform::PosixProcesses processes;
  platform::SpawnOptions start;
  start.argv = {program};
  auto old = processes.spawn_piped(start);
  ASSERT_TRUE(old) << old.error();
  GroupGuard guard{static_cast<pid_t>(old->pid)};
  LineReader lines(*old->output);
  const StubLine running = next_stub_line(lines);
  ASSERT_GT(running.pid, 0) << running.raw;
  EXPECT_EQ(running.version, "1");
  EXPECT_EQ(running.exe, program);

  // The update goes over the running program.
  const UpdaterSetup setup = feed.setup(program, "1.0.0");
  auto offer = check_for_update(setup, feed.fetch());
  ASSERT_TRUE(offer) << offer.error().text();
  ASSERT_TRUE(offer->has_value());
  auto installed = install_update(setup, **offer, feed.fetch(), DownloadEvents{}, nullptr);
  ASSERT_TRUE(installed) << installed.error().text();
  EXPECT_EQ(read_file(program), new_program);
  EXPECT_FALSE(std::filesystem::exists(staged_update_path(program)));
  ASSERT_EQ(processes.poll(old->pid).value(), std::nullopt) << "the old program ended early";

  // Asked to restart, the old one sees its file gone and starts what now sits at its path.
  ASSERT_EQ(::kill(static_cast<pid_t>(old->pid), SIGUSR1), 0);
  EXPECT_EQ(lines.next(), "restarting from " + program + " (deleted)");
  const StubLine restarted = next_stub_line(lines);
  ASSERT_GT(restarted.pid, 0) << restarted.raw;
  EXPECT_EQ(restarted.version, "2");
  EXPECT_EQ(restarted.exe, program);
  EXPECT_NE(restarted.pid, running.pid);

  auto ended = processes.wait(old->pid, 10s);
  ASSERT_TRUE(ended) << ended.error();
  EXPECT_EQ(*ended, (platform::ExitStatus{0, std::nullopt})) << "the old program is still running";

  // The new one runs on its own until told to end; then no writer of the pipe is left.
  ASSERT_EQ(::kill(restarted.pid, SIGTERM), 0);
  ASSERT_TRUE(lines.closed()) << "the new program did not end";
  guard.armed = false;
}

}  // namespace
}  // namespace vesk::desktop
