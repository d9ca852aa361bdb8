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

// The backends and the context stand beside the ladder: only main.cpp and the tests reach them.
const std::map<std::string, std::vector<std::string>> kBackends = {
    {"platform/fake", {"util", "platform"}},
    {"context", {"util", "platform"}},
    {"platform/gtk", {"util", "platform"}},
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

struct Edge {
  std::string from_file;
  int line = 0;
  std::string target;
};

// The first include from each folder into each other, over the sources of src/ and tools/ that
// are neither tests nor in the tests' own folder (a fixture counts as its folder's); a bare name is looked up beside the file,
// then in each tool's folder (their include roots).
std::map<std::string, std::map<std::string, Edge>> folder_includes(const fs::path& top) {
  static const std::regex kInclude(R"(^\s*#\s*include\s+"([^"]+)\")");
  std::vector<fs::path> tools;
  if (fs::is_directory(top / "tools"))
    for (const auto& entry : fs::directory_iterator(top / "tools"))
      if (entry.is_directory()) tools.push_back(entry.path());
  std::vector<std::string> files;
  for (const char* tree : {"src", "tools"}) {
    if (!fs::is_directory(top / tree)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(top / tree)) {
      const std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".cpp" || ext == ".hpp"))
        files.push_back(fs::relative(entry.path(), top).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  // "src/agents/x.hpp" -> "src/agents", "tools/invoke/x.cpp" -> "tools/invoke"
  const auto folder = [](const std::string& rel) {
    const auto first = rel.find('/');
    const auto second = rel.find('/', first + 1);
    return second == std::string::npos ? std::string() : rel.substr(0, second);
  };
  std::map<std::string, std::map<std::string, Edge>> out;
  for (const std::string& rel : files) {
    const std::string from = folder(rel);
    if (from.empty() || from == "src/testing" || rel.ends_with("_test.cpp")) continue;
    std::ifstream in(top / rel);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      std::smatch m;
      if (!std::regex_search(line, m, kInclude)) continue;
      const std::string target = m[1].str();
      std::string found;
      if (fs::exists((top / rel).parent_path() / target)) {
        found = fs::relative(fs::weakly_canonical((top / rel).parent_path() / target), top).generic_string();
      } else if (fs::exists(top / "src" / target)) {
        found = "src/" + target;
      } else {
        for (const auto& tool : tools)
          if (fs::exists(tool / target)) found = fs::relative(tool / target, top).generic_string();
      }
      const std::string to = folder(found);
      if (to.empty() || to == from) continue;
      out[from].try_emplace(to, Edge{rel, number, target});
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> folder_cycles(const std::string& top_root) {
  const auto includes = folder_includes(fs::path(top_root));
  std::vector<std::string> out;
  // Each ring once, from its least folder: the shortest way back through greater folders only.
  for (const auto& [start, first] : includes) {
    std::map<std::string, std::string> came_from;
    std::vector<std::string> queue = {start};
    bool closed = false;
    for (std::size_t head = 0; head < queue.size() && !closed; ++head) {
      const auto next = includes.find(queue[head]);
      if (next == includes.end()) continue;
      for (const auto& [to, edge] : next->second) {
        if (to == start) {
          came_from[start] = queue[head];
          closed = true;
          break;
        }
        if (to < start || came_from.contains(to)) continue;
        came_from[to] = queue[head];
        queue.push_back(to);
      }
    }
    if (!closed) continue;
    std::vector<std::string> ring = {start};
    for (std::string at = came_from[start]; at != start; at = came_from[at]) ring.push_back(at);
    std::reverse(ring.begin() + 1, ring.end());
    std::string path, evidence;
    for (std::size_t k = 0; k < ring.size(); ++k) {
      const std::string& from = ring[k];
      const std::string& to = ring[(k + 1) % ring.size()];
      const Edge& edge = includes.at(from).at(to);
      path += from + "/ -> ";
      evidence += fmt::format("{}{}:{} includes \"{}\"", k == 0 ? "" : ", ", edge.from_file, edge.line, edge.target);
    }
    out.push_back(fmt::format("{}{}/ include each other: {}", path, start, evidence));
  }
  return out;
}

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
