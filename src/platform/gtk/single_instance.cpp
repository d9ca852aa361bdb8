#include "platform/gtk/single_instance.hpp"

#include <glib-unix.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vesk::platform::gtk {
namespace {

constexpr const char* kShow = "show\n";

bool address(const std::string& path, sockaddr_un& out) {
  std::memset(&out, 0, sizeof out);
  out.sun_family = AF_UNIX;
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

}  // namespace

std::string instance_socket_path() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime == '/') return std::string(runtime) + "/app.vesk.desktop.sock";
  const std::string dir = "/tmp/app.vesk.desktop-" + std::to_string(::getuid());
  ::mkdir(dir.c_str(), 0700);
  return dir + "/instance.sock";
}

bool SingleInstance::hand_over(const std::string& path) {
  const int fd = connect_to(path);
  if (fd < 0) return false;
  const bool sent = ::write(fd, kShow, std::strlen(kShow)) == static_cast<ssize_t>(std::strlen(kShow));
  // Wait briefly for the acknowledgement so the first instance has the request before we end.
  pollfd p{fd, POLLIN, 0};
  char ack[8];
  if (sent && ::poll(&p, 1, 3000) > 0) (void)::read(fd, ack, sizeof ack);
  ::close(fd);
  return sent;
}

bool SingleInstance::listen(const std::string& path, std::function<void()> on_second) {
  sockaddr_un addr;
  if (!address(path, addr)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Nobody answered on it, so a file left there is from an instance that died.
  ::unlink(path.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
    std::fprintf(stderr, "single instance: %s\n", std::strerror(errno));
    ::close(fd);
    return false;
  }
  ::chmod(path.c_str(), 0600);
  path_ = path;
  fd_ = fd;
  on_second_ = std::move(on_second);
  g_unix_fd_add(fd_, G_IO_IN, +[](gint listen_fd, GIOCondition, gpointer data) -> gboolean {
    auto* self = static_cast<SingleInstance*>(data);
    const int client = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return G_SOURCE_CONTINUE;
    pollfd p{client, POLLIN, 0};
    char buf[16] = {};
    if (::poll(&p, 1, 1000) > 0 && ::read(client, buf, sizeof buf - 1) > 0 && std::strncmp(buf, "show", 4) == 0) {
      (void)::write(client, "ok\n", 3);
      if (self->on_second_) self->on_second_();
    }
    ::close(client);
    return G_SOURCE_CONTINUE;
  }, this);
  return true;
}

void SingleInstance::release() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

}  // namespace vesk::platform::gtk
