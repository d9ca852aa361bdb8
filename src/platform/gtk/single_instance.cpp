/*
 * Lets one process per instance folder run, and passes later launches on to it. A file lock
 * decides who is the instance; the Unix socket beside it only carries the request to show itself.
 * claim() either takes the lock and starts listening or hands its request to the holder, and
 * serve() then answers from the GLib main loop. Requests arriving between the two wait in the
 * socket's backlog. The folder comes from instance_folder(), which accepts its fallbacks only
 * through private_folder().
 */
#include "platform/gtk/single_instance.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace vesk::platform::gtk {
namespace {

constexpr const char* kShow = "show\n";

bool address(const std::string& path, sockaddr_un& out) {
  std::memset(&out, 0, sizeof out);
  out.sun_family = AF_UNIX;
  // An equal length is refused too, which keeps one byte for the final NUL that the memset left:
  // with a sun_path of 108 bytes, the longest path taken has 107.
  if (path.size() >= sizeof out.sun_path) return false;
  std::memcpy(out.sun_path, path.c_str(), path.size());
  return true;
}

int connect_to(const std::string& path) {
  sockaddr_un addr;
  if (!address(path, addr)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True when the instance listening on `path` took the request.
bool hand_over(const std::string& path) {
  const int fd = connect_to(path);
  if (fd < 0) return false;
  // This write alone decides the answer. When no acknowledgement comes within the three seconds
  // below, the request still counts as handed over, since it lies in the socket's queue.
  const bool sent = ::write(fd, kShow, std::strlen(kShow)) == static_cast<ssize_t>(std::strlen(kShow));
  // Wait briefly for the acknowledgement so the first instance has the request before we end; a
  // first instance still starting reads it from the queue once its loop runs.
  pollfd p{fd, POLLIN, 0};
  char ack[8];
  if (sent && ::poll(&p, 1, 3000) > 0) (void)::read(fd, ack, sizeof ack);
  ::close(fd);
  return sent;
}

int listen_on(const std::string& path) {
  sockaddr_un addr;
  if (!address(path, addr)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // We hold the lock, so a file left there is from an instance that died.
  ::unlink(path.c_str());
  // The backlog holds launches that connect before serve() runs.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return -1;
  }
  ::chmod(path.c_str(), 0600);
  return fd;
}

}  // namespace

PResult<std::string> private_folder(const std::string& path, uid_t uid) {
  if (::mkdir(path.c_str(), 0700) == 0) {
    ::chmod(path.c_str(), 0700);  // whatever the umask took away
  } else if (errno != EEXIST) {
    return std::unexpected("Couldn't make the folder " + path + ": " + std::strerror(errno));
  }
  struct stat st{};
  const char* why = nullptr;
  // lstat looks at the name itself; stat would follow a link and report its target's owner and
  // mode. The checks run also after a successful mkdir, so both ways in meet the same rules.
  if (::lstat(path.c_str(), &st) != 0) why = std::strerror(errno);
  else if (S_ISLNK(st.st_mode)) why = "it is a link";
  else if (!S_ISDIR(st.st_mode)) why = "it isn't a folder";
  else if (st.st_uid != uid) why = "it belongs to another user";
  else if ((st.st_mode & 07777) != 0700) why = "others may use it";
  if (why != nullptr)
    return std::unexpected(path + " isn't a private folder of this user, so Vesk won't use it: " + why + ".");
  return path;
}

PResult<std::string> instance_folder(const char* runtime, const std::string& shared, const std::string& cache) {
  // An absolute runtime folder is taken as given, without the checks of private_folder; an empty
  // or relative one counts as unset.
  if (runtime != nullptr && *runtime == '/') return std::string(runtime);
  auto folder = private_folder(shared, ::getuid());
  // Without a usable cache path the shared folder's own result stands, be it the path or the
  // error.
  if (folder || cache.empty() || cache.front() != '/') return folder;
  // Anyone may make the shared name first; the cache folder is the user's own.
  std::error_code ec;
  // The error code isn't read: if the parents couldn't be made, the mkdir in private_folder fails
  // and gives the reason.
  std::filesystem::create_directories(cache, ec);
  return private_folder(cache + "/app.vesk.desktop-instance", ::getuid());
}

PResult<std::string> instance_folder() {
  std::string cache;
  // With neither variable absolute, `cache` stays empty and there is no second fallback.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/') cache = xdg;
  else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') cache = std::string(home) + "/.cache";
  return instance_folder(std::getenv("XDG_RUNTIME_DIR"), "/tmp/app.vesk.desktop-" + std::to_string(::getuid()), cache);
}

PResult<bool> SingleInstance::claim(const std::string& folder, int patience_ms) {
  // Gives up an earlier claim first, as its lock would otherwise stand in the way of this one.
  release();
  const std::string lock = folder + "/app.vesk.desktop.lock";
  const std::string socket = folder + "/app.vesk.desktop.sock";
  // Close-on-exec matters here: a child program that inherited the descriptor would keep the lock
  // after this process ended.
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected("Couldn't open " + lock + ": " + std::strerror(errno));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience_ms);
  for (;;) {
    // The system drops a flock when its holder dies, so a leftover lock file doesn't block a new
    // start. The lock belongs to this open of the file, so a second claim within the same process
    // conflicts as well.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      // Copied before close, which may change errno.
      const std::string why = std::strerror(errno);
      ::close(fd);
      return std::unexpected("Couldn't lock " + lock + ": " + why);
    }
    // Another process holds the lock: it listens from just after taking it, or is ending.
    if (hand_over(socket)) {
      ::close(fd);
      return false;
    }
    // Checked after a full try, so even a patience of 0 makes one attempt at the lock and one at
    // the socket.
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return std::unexpected(std::string("Vesk is already running, but it doesn't answer."));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The members are set only once the lock is ours. After a claim that failed or handed over,
  // release() therefore finds no socket path and leaves the holder's file alone.
  lock_fd_ = fd;
  socket_ = socket;
  listen_fd_ = listen_on(socket);
  // Still the one instance: a later launch waits for the lock, then reports that nobody answers.
  if (listen_fd_ < 0) std::fprintf(stderr, "single instance: %s\n", std::strerror(errno));
  return true;
}

void SingleInstance::serve(std::function<void()> on_second) {
  // A second call changes nothing: the first callback stays in place.
  if (listen_fd_ < 0 || watch_ != 0) return;
  on_second_ = std::move(on_second);
  // The source keeps a bare `this`, so the object must live until release() removes the watch.
  watch_ = g_unix_fd_add(listen_fd_, G_IO_IN, +[](gint listen_fd, GIOCondition, gpointer data) -> gboolean {
    auto* self = static_cast<SingleInstance*>(data);
    const int client = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return G_SOURCE_CONTINUE;
    // This runs on the main loop, so a client that connects and stays silent holds it up for a
    // second at most.
    pollfd p{client, POLLIN, 0};
    char buf[16] = {};
    // One byte less than the buffer is read, which leaves a NUL at the end. Only "show" is
    // compared, so the newline sent after it doesn't matter.
    if (::poll(&p, 1, 1000) > 0 && ::read(client, buf, sizeof buf - 1) > 0 && std::strncmp(buf, "show", 4) == 0) {
      (void)::write(client, "ok\n", 3);
      // Called after the acknowledgement, so the later launch needn't wait for the callback to
      // finish.
      if (self->on_second_) self->on_second_();
    }
    ::close(client);
    return G_SOURCE_CONTINUE;
  }, this);
}

void SingleInstance::release() {
  // The watch goes before its descriptor is closed, so the main loop never polls a closed or
  // reused number. Each field is reset, which makes a second release() harmless.
  if (watch_ != 0) g_source_remove(watch_);
  watch_ = 0;
  if (listen_fd_ >= 0) ::close(listen_fd_);
  listen_fd_ = -1;
  if (!socket_.empty()) ::unlink(socket_.c_str());
  socket_.clear();
  if (lock_fd_ >= 0) ::close(lock_fd_);  // gives up the lock
  lock_fd_ = -1;
}

}  // namespace vesk::platform::gtk
