// The command runner's peak memory with one very large note: vesk-invoke, started afresh for each
// step over one data folder, makes a note of 50 MB, reads it back with item_get, lists it with
// items_list and replaces its body with item_update; then a second such note, and the list of both.
// Each step's peak resident size (the kernel's high-water mark of the process) is printed beside
// the size of the bodies it holds, with the verdict on the target of three times that.
//   vesk-bench-note-memory [--mb=N (50)] [--invoke=PATH]

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "note_text.hpp"
#include "testing/isolated_home.hpp"
#include "util/json.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path invoke_path(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--invoke=", 9) == 0) return argv[i] + 9;
  // The bench programs sit in the build folder's bench/, the runner in the build folder.
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "vesk-invoke";
}

double mb_flag(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--mb=", 5) == 0) return std::atof(argv[i] + 5);
  return 50;
}

// Runs the runner over `data` with `requests` as its input; its peak resident size in MB, or -1.
double peak_mb(const fs::path& invoke, const fs::path& data, const fs::path& requests, std::string& last_line) {
  const fs::path out = data.parent_path() / "out.jsonl";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, requests.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string data_arg = data.string();
  std::vector<char*> args = {const_cast<char*>(invoke.c_str()), const_cast<char*>("--data"),
                             const_cast<char*>(data_arg.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, invoke.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  // The last reply's start says whether the step worked.
  std::ifstream replies(out);
  std::string line;
  last_line.clear();
  while (std::getline(replies, line)) last_line = line.substr(0, 60);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Writes the request file from a child process: a spawned runner's peak counts the peak of the
// process it was spawned from (it shares that memory until its exec), so this one never holds a note.
bool write_lines(const fs::path& path, const std::function<std::vector<std::string>()>& make) {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& l : make()) out << l << '\n';
    out.close();
    ::_exit(out ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string note_body(double mb, unsigned seed) {
  std::mt19937 rng(seed);
  std::string body;
  const auto want = static_cast<std::size_t>(mb * 1e6);
  body.reserve(want + 4096);
  while (body.size() < want) body += vesk::bench::note_text(rng, 2000, 1, true);
  body.resize(want);
  return body;
}

std::string create_line(const std::string& title, double mb, unsigned seed) {
  std::string line = "{\"cmd\":\"item_create\",\"args\":{\"input\":{\"kind\":\"note\",\"title\":";
  vesk::util::append_json_quoted(line, title);
  line += ",\"body\":";
  vesk::util::append_json_quoted(line, note_body(mb, seed));
  line += "}}}";
  return line;
}

std::string update_line(const std::string& id, double mb, unsigned seed) {
  std::string line = "{\"cmd\":\"item_update\",\"args\":{\"id\":";
  vesk::util::append_json_quoted(line, id);
  line += ",\"patch\":{\"body\":";
  vesk::util::append_json_quoted(line, note_body(mb, seed));
  line += "}}}";
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path invoke = invoke_path(argc, argv);
  const double mb = mb_flag(argc, argv);
  if (!fs::exists(invoke)) {
    std::fprintf(stderr, "no runner at %s\n", invoke.c_str());
    return 1;
  }
  char pattern[] = "/tmp/vesk-bench-note-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const fs::path root = pattern;
  vesk::testing::isolate_home(root);
  const fs::path data = root / "data", requests = root / "in.jsonl";

  std::printf("Peak memory of the command runner with notes of %.0f MB (each step a fresh process)\n", mb);
  std::printf("  %-34s %10s %8s  %s\n", "step", "peak", "x body", "target <= 3x");
  bool ok = true, met = true;
  double worst_single = 0;
  // `bodies`: how many notes the step holds at once.
  auto run = [&](const char* what, const std::function<std::vector<std::string>()>& lines, double bodies) {
    std::string last;
    const double peak = write_lines(requests, lines) ? peak_mb(invoke, data, requests, last) : -1;
    fs::remove(requests);
    const bool worked = peak > 0 && last.rfind("{\"ok\":", 0) == 0;
    const double times = peak / (mb * bodies);
    ok = ok && worked;
    if (bodies >= 1) met = met && worked && times <= 3;
    if (bodies == 1) worst_single = std::max(worst_single, peak);
    if (bodies < 1) std::printf("  %-34s %7.0f MB %8s  %s\n", what, peak, "", worked ? "" : "(failed)");
    else
      std::printf("  %-34s %7.0f MB %7.1fx  %s\n", what, peak, times,
                  !worked ? "(failed)" : times <= 3 ? "met" : "NOT met");
    std::fflush(stdout);
    return last;
  };
  run("start and settings_get (no note)", [] { return std::vector<std::string>{"{\"cmd\":\"settings_get\"}"}; }, 0);
  const std::string made = run("item_create", [&] { return std::vector<std::string>{create_line("Big", mb, 9)}; }, 1);
  std::string id;
  if (auto at = made.find("\"id\":\""); at != std::string::npos) id = made.substr(at + 6, 32);
  const std::string get = "{\"cmd\":\"item_get\",\"args\":{\"id\":\"" + id + "\"}}";
  const std::string list = "{\"cmd\":\"items_list\"}";
  run("item_get", [&] { return std::vector<std::string>{get}; }, 1);
  run("items_list, one large note", [&] { return std::vector<std::string>{list}; }, 1);
  run("item_update of its body", [&] { return std::vector<std::string>{update_line(id, mb, 10)}; }, 1);
  run("item_get after the update", [&] { return std::vector<std::string>{get}; }, 1);
  run("item_create of a second", [&] { return std::vector<std::string>{create_line("Big too", mb, 11)}; }, 1);
  run("items_list, two large notes", [&] { return std::vector<std::string>{list}; }, 2);
  std::printf("  %-34s %7.0f MB %7.1fx  every step: %s\n", "worst single-note step", worst_single, worst_single / mb,
              met ? "met" : "NOT met");
  std::error_code ec;
  fs::remove_all(root, ec);
  return ok && met ? 0 : 1;
}
