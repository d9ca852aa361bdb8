#pragma once
// One running instance: an exclusive lock and a Unix socket in the instance folder. The first
// launch holds the lock for its whole run; a later one asks it to show `main` and ends with 0.

#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/result.hpp"

namespace vesk::platform::gtk {

// $XDG_RUNTIME_DIR, or else /tmp/app.vesk.desktop-<uid> through private_folder; when that is
// refused (another user made it first), "app.vesk.desktop-instance" in the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache), made private with its missing parents.
PResult<std::string> instance_folder();
// The same from the given runtime folder (null or not absolute: unset), shared fallback and cache.
PResult<std::string> instance_folder(const char* runtime, const std::string& shared, const std::string& cache);

// `path` when it is a folder of the user `uid`, reached by no link, with mode 0700; made so when
// missing. Fails with "{path} isn't a private folder of this user, so Vesk won't use it: …" for
// anything else (a link, a file, another user's folder, one open to others) and leaves it as it is.
PResult<std::string> private_folder(const std::string& path, uid_t uid);

class SingleInstance {
 public:
  SingleInstance() = default;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  ~SingleInstance() { release(); }

  // Takes the lock in `folder` and listens on its socket: true, this process is the one instance
  // (later launches wait in the socket's queue until serve() runs). When another process holds the
  // lock, asks it to show itself: false, the caller ends. Waits up to `patience` for a holder that
  // has the lock but no socket yet, or is ending; then fails with "Vesk is already running, but
  // it doesn't answer.". Fails with the system's text when the lock file can't be opened.
  PResult<bool> claim(const std::string& folder, int patience_ms = 10000);

  // Runs `on_second` on the main loop for every later launch. Only after claim() answered true.
  void serve(std::function<void()> on_second);

  // Stops listening, removes the socket file, then gives up the lock (in that order, so the
  // socket of a next instance is never removed).
  void release();

 private:
  std::string socket_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  unsigned watch_ = 0;
  std::function<void()> on_second_;
};

}  // namespace vesk::platform::gtk
