#include "platform/posix_processes.hpp"

#include <fcntl.h>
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

std::vector<std::string> environment(const std::map<std::string, std::string>& overrides) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (!overrides.contains(entry.substr(0, entry.find('=')))) out.push_back(entry);
  }
  for (const auto& [name, value] : overrides) out.push_back(name + "=" + value);
  return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// File actions and attributes, released on every path out of spawn.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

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

PResult<std::int64_t> PosixProcesses::spawn(const SpawnOptions& o) {
  if (o.argv.empty() || o.argv[0].empty()) return std::unexpected(std::string("no program to start"));
  std::vector<std::string> args = o.argv;
  std::vector<std::string> env = environment(o.env_overrides);
  auto argv = pointers(args);
  auto envp = pointers(env);

  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Our sockets, database and pipes stay ours even where a library forgot close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
  if (!o.cwd.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, o.cwd.c_str());
  // A session of its own; signals as a freshly started program expects them, whatever the
  // spawning thread blocks or we ignore.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  posix_spawnattr_setsigdefault(&setup.attr, &all);
  posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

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

PStatus PosixProcesses::kill(std::int64_t pid) {
  std::lock_guard<std::mutex> hold(children_->mu);
  auto it = children_->table.find(pid);
  if (it == children_->table.end()) return std::unexpected(reason(ECHILD));
  if (it->second) return {};
  if (::kill(static_cast<pid_t>(pid), SIGKILL) != 0) return std::unexpected(reason(errno));
  return {};
}

}  // namespace vesk::platform
