#include "testing/layers.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace vesk::testing {
namespace {

namespace fs = std::filesystem;

// Bottom to top: each folder includes only the ones before it.
const std::vector<std::string> kLadder = {"util",   "platform", "core",    "crypto", "store", "lockbox",
                                          "agents", "search",   "desktop", "backup", "app"};

// The backends stand beside the ladder: only main.cpp and the tests reach them.
const std::map<std::string, std::vector<std::string>> kBackends = {
    {"platform/fake", {"util", "platform"}},
    {"context", {"util", "platform"}},
    {"platform/gtk", {"util", "platform", "context"}},
};

bool is_test_file(const std::string& rel) {
  const std::string name = fs::path(rel).filename().string();
  return rel.starts_with("testing/") || name.ends_with("_test.cpp") || name.find("fixture") != std::string::npos ||
         name.starts_with("test_");
}

// The folder a path under src/ belongs to: its first part, or "platform/<backend>" for a
// backend's files; "" for a file at the top (main.cpp).
std::string folder_of(const std::string& rel) {
  const auto first = rel.find('/');
  if (first == std::string::npos) return "";
  std::string top = rel.substr(0, first);
  if (top == "platform") {
    const auto second = rel.find('/', first + 1);
    if (second != std::string::npos) return rel.substr(0, second);
  }
  return top;
}

// Which folders `folder` may include besides itself; none when it is on no floor.
std::optional<std::vector<std::string>> allowed_below(const std::string& folder) {
  if (auto backend = kBackends.find(folder); backend != kBackends.end()) return backend->second;
  const auto rung = std::find(kLadder.begin(), kLadder.end(), folder);
  if (rung == kLadder.end()) return std::nullopt;
  return std::vector<std::string>(kLadder.begin(), rung);
}

}  // namespace

std::vector<std::string> layer_violations(const std::string& src_root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s+"([^"]+)\")");
  std::vector<std::string> out;
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(src_root)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".hpp") continue;
    files.push_back(fs::relative(entry.path(), src_root).generic_string());
  }
  std::sort(files.begin(), files.end());
  std::set<std::string> unplaced;
  for (const std::string& rel : files) {
    const std::string folder = folder_of(rel);
    if (folder.empty() || is_test_file(rel)) continue;
    const auto allowed = allowed_below(folder);
    if (!allowed) {
      if (unplaced.insert(folder).second)
        out.push_back(fmt::format("src/{}/ is on no floor: give it one in src/testing/layers.cpp", folder));
      continue;
    }
    std::ifstream in(fs::path(src_root) / rel);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      std::smatch m;
      if (!std::regex_search(line, m, kInclude)) continue;
      const std::string target = m[1].str();
      // A bare name is a neighbour; a path that is not ours (a library's) is no floor's business.
      if (target.find('/') == std::string::npos || !fs::exists(fs::path(src_root) / target)) continue;
      const std::string to = folder_of(target);
      if (to == folder || std::find(allowed->begin(), allowed->end(), to) != allowed->end()) continue;
      out.push_back(fmt::format("src/{}:{} includes \"{}\": {}/ may include only {}", rel, number, target, folder,
                                allowed->empty() ? std::string("itself") : fmt::format("{}", fmt::join(*allowed, ", "))));
    }
  }
  return out;
}

}  // namespace vesk::testing
