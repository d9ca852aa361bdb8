/*
 * Checks that each source file declares in the namespace its folder calls for. The folder gives
 * the expected name, the file's text is reduced and split into namespace blocks, and a block
 * outside that name yields one sentence with its path and line.
 */
#include "testing/namespaces.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "testing/source_text.hpp"

namespace vesk::testing {
namespace {

namespace fs = std::filesystem;

// The one exception: core/error.hpp and core/error.cpp may declare directly in vesk.
bool exempt(const std::string& rel, const std::string& name) {
  return (rel == "core/error.hpp" || rel == "core/error.cpp") && name == "vesk";
}

}  // namespace

std::string folder_namespace(const std::string& rel) {
  const auto first = rel.find('/');
  if (first == std::string::npos) return "";
  std::string folder = rel.substr(0, first);
  if (folder == "platform") {
    const auto second = rel.find('/', first + 1);
    // "platform/gtk/bridge.cpp" has slashes at 8 and 12, so three characters from 9 give
    // vesk::platform::gtk; "platform/shell.hpp" has no second slash and stays vesk::platform.
    if (second != std::string::npos) folder += "::" + rel.substr(first + 1, second - first - 1);
  }
  return "vesk::" + folder;
}

std::vector<std::string> namespace_violations(const std::string& src_root) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(src_root)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".hpp"))
      files.push_back(fs::relative(entry.path(), src_root).generic_string());
  }
  // Directory iteration has no fixed order; sorting keeps the report stable.
  std::sort(files.begin(), files.end());
  std::vector<std::string> out;
  for (const std::string& rel : files) {
    const std::string own = folder_namespace(rel);
    if (own.empty()) continue;
    std::ifstream in(fs::path(src_root) / rel);
    std::stringstream text;
    text << in.rdbuf();
    for (const NamespaceBlock& block : namespace_blocks(code_only(text.str()))) {
      // The "::" matters: without it a name such as vesk::corex would pass as part of vesk::core.
      if (block.forward_only || block.name == own || block.name.starts_with(own + "::") || exempt(rel, block.name))
        continue;
      out.push_back(fmt::format("src/{}:{} declares in {}: src/{}/ is {}", rel, block.line, block.name,
                                rel.substr(0, rel.rfind('/')), own));
    }
  }
  return out;
}

}  // namespace vesk::testing
