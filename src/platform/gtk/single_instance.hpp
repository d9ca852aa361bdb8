#pragma once
// One running instance: a Unix socket in the runtime folder. A second launch asks the first to
// show `main` and ends with 0.

#include <functional>
#include <string>

namespace vesk::platform::gtk {

// $XDG_RUNTIME_DIR/app.vesk.desktop.sock (a per-user folder in /tmp when the variable is unset).
std::string instance_socket_path();

class SingleInstance {
 public:
  // True when another instance answered: it has been asked to show itself.
  static bool hand_over(const std::string& path);

  // Listens on `path`; `on_second` runs on the main loop for every later launch. False when
  // the socket can't be made (the program then runs without the rule, with a line on stderr).
  bool listen(const std::string& path, std::function<void()> on_second);
  void release();  // removes the socket file

 private:
  std::string path_;
  int fd_ = -1;
  std::function<void()> on_second_;
};

}  // namespace vesk::platform::gtk
