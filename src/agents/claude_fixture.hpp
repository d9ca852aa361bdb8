#pragma once
// Test helpers: a Claude home in a temporary folder, with verbs to write sessions and lines.
// Header-only so it stays out of the core library.

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testing/test_app.hpp"

namespace vesk::agents::testing_support {

// Lines of a Claude transcript.
inline std::string user_line(const std::string& text, const std::string& extra = "") {
  nlohmann::json j = {{"type", "user"}, {"message", {{"role", "user"}, {"content", text}}}};
  std::string s = j.dump();
  if (!extra.empty()) s.insert(1, extra + ",");
  return s;
}
inline std::string assistant_line(const std::string& text) {
  nlohmann::json j = {{"type", "assistant"},
                      {"message", {{"role", "assistant"}, {"content", {{{"type", "text"}, {"text", text}}}}}}};
  return j.dump();
}
inline std::string tool_result_line() {
  return R"({"type":"user","message":{"role":"user","content":[{"type":"tool_result","tool_use_id":"t1","content":"ok"}]}})";
}
inline std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

class ClaudeHome {
 public:
  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
  // Isolates the home folder and points CLAUDE_CONFIG_DIR at `<tmp>/claude`.
  ClaudeHome() {
    isolated_.emplace(tmp_.path());
    home_ = tmp_.path() / "claude";
    std::filesystem::create_directories(home_ / "projects");
    config_.emplace("CLAUDE_CONFIG_DIR", home_.string());
  }
  const std::filesystem::path& home() const { return home_; }
  std::filesystem::path projects() const { return home_ / "projects"; }
  const std::filesystem::path& tmp() const { return tmp_.path(); }

  // Writes projects/<project>/<name> and sets its modified time to `mtime_ms` when given.
  std::filesystem::path write(const std::string& project, const std::string& name, const std::string& content,
                              long long mtime_ms = -1) {
    const auto path = projects() / project / name;
    vesk::testing::write_file(path, content);
    if (mtime_ms >= 0) set_mtime(path, mtime_ms);
    return path;
  }
  std::filesystem::path session(const std::string& project, const std::string& id,
                                const std::vector<std::string>& lines, long long mtime_ms = -1) {
    return write(project, id + ".jsonl", join_lines(lines), mtime_ms);
  }

  static void set_mtime(const std::filesystem::path& path, long long mtime_ms) {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = mtime_ms / 1000;
    times[0].tv_nsec = times[1].tv_nsec = (mtime_ms % 1000) * 1000000;
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  }

 private:
  vesk::testing::TempDir tmp_;
  std::filesystem::path home_;
  std::optional<vesk::testing::ScopedEnv> config_;
};

}  // namespace vesk::agents::testing_support
