/*
 * Starts programs without a shell, then collects their output and exit code. For a captured,
 * attached child, spawn files the pipe's read end under the pid, and wait takes it out and closes
 * it. The mutex guards only that map and isn't held while waiting. Detached children are reaped by
 * a thread of their own, so they are not for wait.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/gtk/services.hpp"

extern char** environ;

namespace vesk::platform::gtk {
namespace {

// Overridden names are left out of the inherited list before the overrides are added, so with A=1
// inherited and A set to 2, the child sees only A=2.
std::vector<std::string> environment(const std::map<std::string, std::string>& overrides) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const auto name = entry.substr(0, entry.find('='));
    if (!overrides.count(name)) out.push_back(entry);
  }
  for (const auto& [name, value] : overrides) out.push_back(name + "=" + value);
  return out;
}

// The pointers lead into the strings' own buffers, so `strings` must outlive them unchanged. The
// closing null marks the end of the array for exec.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

PResult<std::int64_t> SpawnProcesses::spawn(const SpawnOptions& o) {
  if (o.argv.empty()) return std::unexpected("no program to start");
  std::vector<std::string> args = o.argv;
  std::vector<std::string> env = environment(o.env_overrides);
  auto argv = pointers(args);
  auto envp = pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  int pipe_fds[2] = {-1, -1};
  if (o.capture_output) {
    // Close-on-exec keeps both ends out of children; the copy that dup2 puts on stdout lacks the
    // flag and survives.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::unexpected(std::string(std::strerror(errno)));
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  }
  if (!o.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, o.cwd.c_str());
  if (o.detached) posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  // posix_spawnp looks a bare name up on PATH; a path is used as given.
  const int rc = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
  // posix_spawnp returns the error number itself, so errno isn't consulted.
  if (rc != 0) {
    if (pipe_fds[0] >= 0) ::close(pipe_fds[0]);
    return std::unexpected(std::string(std::strerror(rc)));
  }
  if (o.detached) {
    // Reaped in the background so it never lingers as a zombie.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  } else if (pipe_fds[0] >= 0) {
    ::fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
    std::lock_guard<std::mutex> hold(mu_);
    outputs_[pid] = pipe_fds[0];
  }
  return static_cast<std::int64_t>(pid);
}

PResult<ProcessResult> SpawnProcesses::wait(std::int64_t pid, std::chrono::milliseconds timeout) {
  int fd = -1;
  {
    std::lock_guard<std::mutex> hold(mu_);
    auto it = outputs_.find(pid);
    if (it != outputs_.end()) {
      fd = it->second;
      // From here this call owns the descriptor; a pid without captured output leaves it at -1.
      outputs_.erase(it);
    }
  }
  ProcessResult result;
  // The read end is non-blocking, so an empty pipe ends the loop just as end of file does, and the
  // deadline still gets checked.
  auto drain = [&] {
    char buf[4096];
    for (;;) {
      const ssize_t n = fd >= 0 ? ::read(fd, buf, sizeof buf) : 0;
      if (n <= 0) return;
      result.output.append(buf, static_cast<std::size_t>(n));
    }
  };
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    // Emptied every round, since a child blocked on a full pipe would never exit.
    drain();
    const pid_t done = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
    if (done == static_cast<pid_t>(pid)) break;
    if (done < 0) {
      if (fd >= 0) ::close(fd);
      return std::unexpected(std::string(std::strerror(errno)));
    }
    // Checked after waitpid, so a child that has already ended is reported as such even with a
    // zero timeout. Otherwise it is killed and reaped, and the output so far is returned without
    // an exit code.
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(static_cast<pid_t>(pid), SIGKILL);
      ::waitpid(static_cast<pid_t>(pid), &status, 0);
      drain();
      if (fd >= 0) ::close(fd);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  // Picks up what was written between the last drain and the exit.
  drain();
  if (fd >= 0) ::close(fd);
  // A child ended by a signal has no exit code, so the field is left alone.
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

// Only sends the signal; an attached child must still be reaped through wait.
PStatus SpawnProcesses::kill(std::int64_t pid) {
  if (::kill(static_cast<pid_t>(pid), SIGKILL) != 0) return std::unexpected(std::string(std::strerror(errno)));
  return {};
}

}  // namespace vesk::platform::gtk
