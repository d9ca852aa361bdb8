/*
 * Starts the running program again from its own path: the kernel's link is read, cleaned of its
 * deleted mark and handed to posix_spawn. Each step stops the chain with its own error, so nothing
 * is started unless a full absolute path was found.
 */
#include "desktop/relaunch.hpp"

#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/spawn_setup.hpp"

// POSIX leaves this declaration to the program. It must stand outside the namespace, or it would
// name another variable.
extern char** environ;

namespace vesk::desktop {
namespace {

constexpr std::string_view kDeleted = " (deleted)";

auto not_found() { return fail_message("Couldn't find the running program."); }

}  // namespace

Result<std::string> relaunch_path(std::string_view link_text) {
  // The mark goes first, so a text that is nothing but the mark is empty by the next check.
  if (link_text.ends_with(kDeleted)) link_text.remove_suffix(kDeleted.size());
  if (link_text.empty() || link_text.front() != '/') return not_found();
  return std::string(link_text);
}

Result<std::string> running_program_link() {
  std::string text(PATH_MAX, '\0');
  // readlink adds no terminating zero and cuts a long path without an error; only the count tells
  // how much is valid.
  const ssize_t n = ::readlink("/proc/self/exe", text.data(), text.size());
  // A full buffer may be a cut-off path.
  if (n <= 0 || static_cast<std::size_t>(n) >= text.size()) return not_found();
  text.resize(static_cast<std::size_t>(n));
  return text;
}

Result<pid_t> spawn_program(const std::string& path) {
  // argv needs writable characters, which the const `path` can't give.
  std::string arg0 = path;
  char* argv[] = {arg0.data(), nullptr};
  platform::SpawnSetup setup;
  setup.close_inherited();
  pid_t pid = 0;
  // glibc's posix_spawn reports a failed exec (missing file, no execute right) as its result.
  const int rc = ::posix_spawn(&pid, argv[0], &setup.actions, &setup.attr, argv, environ);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (rc != 0) return fail_message(std::string("Couldn't restart Vesk: ") + std::strerror(rc));
  return pid;
}

Result<std::string> relaunch_running_program() {
  auto link = running_program_link();
  if (!link) return fail(link.error());
  auto path = relaunch_path(*link);
  if (!path) return fail(path.error());
  auto pid = spawn_program(*path);
  if (!pid) return fail(pid.error());
  return std::move(*path);
}

}  // namespace vesk::desktop
