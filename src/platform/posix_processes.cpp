#include "platform/posix_processes.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/spawn_setup.hpp"

extern char** environ;

namespace vesk::platform {

struct PosixProcesses::Children {
  std::mutex mu;
  std::condition_variable ended;
  // pid -> none while running, the status once reaped.
  std::unordered_map<std::int64_t, std::optional<ExitStatus>> table;
};

namespace {

std::string reason(int err) { return std::string(std::strerror(err)); }

std::vector<std::string> environment(const std::map<std::string, std::string>& overrides,
                                     const std::vector<std::string>& removed) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool drop = overrides.contains(name);
    for (const auto& r : removed) drop = drop || r == name;
    if (!drop) out.push_back(entry);
  }
  for (const auto& [name, value] : overrides) out.push_back(name + "=" + value);
  return out;
}

class PipeOutput final : public ChildOutput {
 public:
  explicit PipeOutput(int fd) : fd_(fd) {}
  ~PipeOutput() override { ::close(fd_); }
  PResult<std::optional<std::size_t>> read(char* buffer, std::size_t size,
                                           std::chrono::milliseconds wait) override {
    pollfd p{fd_, POLLIN, 0};
    int ready = 0;
    do {
      ready = ::poll(&p, 1, static_cast<int>(wait.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return std::unexpected(reason(errno));
    if (ready == 0) return std::optional<std::size_t>{};
    ssize_t n = 0;
    do {
      n = ::read(fd_, buffer, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return std::unexpected(reason(errno));
    return std::optional<std::size_t>(static_cast<std::size_t>(n));
  }

 private:
  int fd_;
};

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Waits for the child without reaping it, records its status, then reaps it under the lock: a
// kill that still sees the child as running therefore signals our own child (at worst a zombie),
// never a process that inherited its pid.
void wait_child(std::shared_ptr<PosixProcesses::Children> children, pid_t pid) {
  siginfo_t info{};
  int rc = 0;
  do {
    rc = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  } while (rc != 0 && errno == EINTR);
  ExitStatus status;
  if (rc == 0 && info.si_code == CLD_EXITED) {
    status.code = info.si_status;
  } else if (rc == 0) {
    status.signal = info.si_status;
  }
  std::lock_guard<std::mutex> hold(children->mu);
  ::waitpid(pid, nullptr, 0);
  children->table[pid] = status;
  children->ended.notify_all();
}

}  // namespace

PosixProcesses::PosixProcesses() : children_(std::make_shared<Children>()) {}
PosixProcesses::~PosixProcesses() = default;

PResult<std::int64_t> PosixProcesses::spawn(const SpawnOptions& o) { return start(o, -1); }

PResult<PipedChild> PosixProcesses::spawn_piped(const SpawnOptions& o) {
  int fds[2] = {-1, -1};
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(reason(errno));
  auto pid = start(o, fds[1]);
  ::close(fds[1]);
  if (!pid) {
    ::close(fds[0]);
    return std::unexpected(pid.error());
  }
  return PipedChild{*pid, std::make_unique<PipeOutput>(fds[0])};
}

PResult<std::int64_t> PosixProcesses::start(const SpawnOptions& o, int stdout_fd) {
  if (o.argv.empty() || o.argv[0].empty()) return std::unexpected(std::string("no program to start"));
  std::vector<std::string> args = o.argv;
  std::vector<std::string> env = environment(o.env_overrides, o.env_removed);
  auto argv = pointers(args);
  auto envp = pointers(env);

  // A session of its own.
  SpawnSetup setup(POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (stdout_fd >= 0) {
    posix_spawn_file_actions_adddup2(&setup.actions, stdout_fd, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  setup.close_inherited();
  if (!o.cwd.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, o.cwd.c_str());

  pid_t pid = 0;
  {
    // Registered before the waiter can record an end, under the same lock.
    std::lock_guard<std::mutex> hold(children_->mu);
    // posix_spawnp looks a bare name up on PATH; a name with a "/" is used as given.
    const int rc = ::posix_spawnp(&pid, argv[0], &setup.actions, &setup.attr, argv.data(), envp.data());
    if (rc != 0) return std::unexpected(reason(rc));
    children_->table[pid] = std::nullopt;
  }
  try {
    std::thread(wait_child, children_, pid).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the launch itself succeeded, and waiting here could take hours. The
    // child stays unreaped (its pid stays ours, so kill remains safe) until we exit.
  }
  return static_cast<std::int64_t>(pid);
}

PResult<std::optional<ExitStatus>> PosixProcesses::poll(std::int64_t pid) {
  std::lock_guard<std::mutex> hold(children_->mu);
  auto it = children_->table.find(pid);
  if (it == children_->table.end()) return std::unexpected(reason(ECHILD));
  std::optional<ExitStatus> status = it->second;
  if (status) children_->table.erase(it);
  return status;
}

PResult<std::optional<ExitStatus>> PosixProcesses::wait(std::int64_t pid, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> hold(children_->mu);
  auto known = [&] { return children_->table.find(pid); };
  if (known() == children_->table.end()) return std::unexpected(reason(ECHILD));
  children_->ended.wait_for(hold, timeout, [&] {
    auto it = known();
    return it == children_->table.end() || it->second.has_value();
  });
  auto it = known();
  if (it == children_->table.end()) return std::unexpected(reason(ECHILD));
  std::optional<ExitStatus> status = it->second;
  if (status) children_->table.erase(it);
  return status;
}

PStatus PosixProcesses::kill(std::int64_t pid) { return signal_child(pid, false); }

// The child leads its own session, so its pid names its process group while it has not been reaped.
PStatus PosixProcesses::kill_group(std::int64_t pid) { return signal_child(pid, true); }

PStatus PosixProcesses::signal_child(std::int64_t pid, bool whole_group) {
  std::lock_guard<std::mutex> hold(children_->mu);
  auto it = children_->table.find(pid);
  if (it == children_->table.end()) return std::unexpected(reason(ECHILD));
  if (it->second) return {};
  const pid_t target = whole_group ? -static_cast<pid_t>(pid) : static_cast<pid_t>(pid);
  if (::kill(target, SIGKILL) != 0) return std::unexpected(reason(errno));
  return {};
}

}  // namespace vesk::platform
