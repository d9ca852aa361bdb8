#pragma once
// What the program needs of the desktop: the main-thread loop, file dialogs and exit, and the
// three concerns a backend serves apart: windows (with their pages' events), the tray and global
// shortcuts. Backends: fake/ (tests) and gtk/ (Linux).

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/result.hpp"
#include "platform/shortcuts.hpp"
#include "platform/tray_icon.hpp"
#include "platform/windows.hpp"

namespace vesk::platform {

struct FileDialogOptions {
  bool save = false;
  bool directory = false;
  bool multiple = false;
  std::string title;
  std::string default_path;
  std::vector<std::pair<std::string, std::vector<std::string>>> filters;  // name, extensions
};

class Shell {
 public:
  virtual ~Shell() = default;

  // Main thread. `post` never waits; `post_wait` runs the task on the main thread and waits,
  // inline when called there already.
  virtual void post(std::function<void()> task) = 0;
  virtual void post_wait(std::function<void()> task) = 0;
  virtual bool on_main_thread() const = 0;

  // Each concern lives as long as the shell.
  virtual Windows& windows() = 0;
  virtual TrayIcon& tray() = 0;
  virtual Shortcuts& shortcuts() = 0;

  // Native file dialogs; none when cancelled.
  virtual PResult<std::optional<std::vector<std::string>>> file_dialog(const FileDialogOptions& options) = 0;

  virtual void exit(int code) = 0;
  virtual void restart() = 0;
};

}  // namespace vesk::platform
