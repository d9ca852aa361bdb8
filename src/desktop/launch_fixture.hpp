#pragma once
// Test stubs: programs on a temporary PATH that record the folder and arguments they were started
// with, and a check that no started child is left as a zombie.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/scoped_env.hpp"
#include "testing/test_app.hpp"

namespace vesk::desktop::testing_stubs {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using vesk::testing::ScopedEnv;

// PATH holds only the stubs and `sh`; the shell a terminal keeps open ends at once.
class StubPath {
 public:
  StubPath()
      : bin_(dir_ / "bin"),
        logs_(dir_ / "logs"),
        path_("PATH", (dir_ / "bin").string()),
        shell_("SHELL", "/bin/true"),
        log_var_("VESK_STUB_LOGS", (dir_ / "logs").string()) {
    fs::create_directories(bin_);
    fs::create_directories(logs_);
    fs::create_symlink("/bin/sh", bin_ / "sh");
  }

  // A stub that records itself; a terminal stub then runs what follows its "-e".
  std::string add(const std::string& name, bool terminal = false) {
    std::string script =
        "#!/bin/sh\n"
        "{ printf 'cwd=%s\\n' \"$(pwd -P)\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done; echo end; }"
        " > \"$VESK_STUB_LOGS/${0##*/}.log\"\n";
    if (terminal)
      script += "while [ $# -gt 0 ]; do if [ \"$1\" = -e ]; then shift; exec \"$@\"; fi; shift; done\n";
    const fs::path file = bin_ / name;
    vesk::testing::write_file(file, script);
    ::chmod(file.c_str(), 0755);
    return file.string();
  }
  void remove(const std::string& name) { fs::remove(bin_ / name); }

  // The stub's record, once complete (at most 10 s): "cwd=..." then one "arg=..." a line.
  std::optional<std::vector<std::string>> record(const std::string& name) {
    const fs::path log = logs_ / (name + ".log");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      std::vector<std::string> lines;
      std::ifstream in(log);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (!lines.empty() && lines.back() == "end") {
        lines.pop_back();
        fs::remove(log);
        return lines;
      }
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }
  bool recorded(const std::string& name) const { return fs::exists(logs_ / (name + ".log")); }
  std::string folder() const { return dir_.str(); }

 private:
  vesk::testing::TempDir dir_;
  fs::path bin_;
  fs::path logs_;
  ScopedEnv path_;
  ScopedEnv shell_;
  ScopedEnv log_var_;
};

// Children of this process that have ended and not been reaped.
inline int zombie_children() {
  int count = 0;
  const std::string me = std::to_string(::getpid());
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    if (!std::getline(in, stat)) continue;
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state, parent;
    rest >> state >> parent;
    if (parent == me && state == "Z") ++count;
  }
  return count;
}

// Waits (at most 5 s) for the reaper threads to catch up.
inline bool no_zombie_left() {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (zombie_children() > 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

}  // namespace vesk::desktop::testing_stubs
