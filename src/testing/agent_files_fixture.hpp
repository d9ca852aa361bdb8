#pragma once
// Test helpers for the agent-file commands: a temporary home with Claude and Codex homes, files
// written with one fixed modified time, and requests run through vesk-invoke's loop. Header-only.

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "invoke_session.hpp"
#include "testing/test_app.hpp"

namespace vesk::testing {

inline constexpr std::int64_t kFixedMtimeMs = 1'700'000'000'123;

class AgentTree {
 public:
  std::optional<vesk::testing::IsolatedHome> isolated_;  // restored when the test ends
  AgentTree() : root_(std::filesystem::canonical(tmp_.path())) {
    isolated_.emplace(root_);
  }
  const std::filesystem::path& root() const { return root_; }
  std::string t() const { return root_.string(); }
  std::string claude() const { return t() + "/home/.claude"; }
  std::string codex() const { return t() + "/home/.codex"; }
  std::string path(const std::string& rel) const { return t() + "/" + rel; }

  // Writes `rel` (below the root) with a fixed modified time, and remembers its content.
  void file(const std::string& rel, const std::string& content) {
    const auto p = root_ / rel;
    vesk::testing::write_file(p, content);
    const timespec times[2] = {{kFixedMtimeMs / 1000, (kFixedMtimeMs % 1000) * 1'000'000},
                               {kFixedMtimeMs / 1000, (kFixedMtimeMs % 1000) * 1'000'000}};
    ::utimensat(AT_FDCWD, p.c_str(), times, 0);
    contents_[rel] = content;
  }
  void folder(const std::string& rel) const { std::filesystem::create_directories(root_ / rel); }
  void link(const std::string& target_rel, const std::string& rel) const {
    std::filesystem::create_directory_symlink(root_ / target_rel, root_ / rel);
  }
  std::uint64_t size_of(const std::string& rel) const {
    auto it = contents_.find(rel);
    return it == contents_.end() ? 0 : it->second.size();
  }
  bool known(const std::string& rel) const { return contents_.count(rel) > 0; }

  // Runs the requests through vesk-invoke's loop; one reply line per request.
  std::vector<std::string> invoke_raw(const std::vector<nlohmann::json>& requests) const {
    std::string input;
    for (const auto& r : requests) input += r.dump() + "\n";
    std::istringstream in(input);
    std::ostringstream out, err;
    invoke::InvokeOptions options;
    options.data_dir = t() + "/data";
    EXPECT_EQ(invoke::run_invoke(in, out, err, options), 0) << err.str();
    std::vector<std::string> replies;
    std::istringstream lines(out.str());
    std::string line;
    while (std::getline(lines, line)) replies.push_back(line);
    EXPECT_EQ(replies.size(), requests.size());
    return replies;
  }
  std::vector<nlohmann::json> invoke(const std::vector<nlohmann::json>& requests) const {
    std::vector<nlohmann::json> out;
    for (const auto& line : invoke_raw(requests)) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  nlohmann::json call(const std::string& cmd, const nlohmann::json& args) const {
    return invoke({{{"cmd", cmd}, {"args", args}}}).at(0);
  }

 private:
  vesk::testing::TempDir tmp_;
  std::filesystem::path root_;
  std::map<std::string, std::string> contents_;
};

}  // namespace vesk::testing
