/*
 * Runs the namespace check on the real source tree, which must give no violation, and on a small
 * tree in a temporary folder, where the exact sentences are compared. The last case tests the
 * blanking of comments and literals alone, since it is what lets braces be counted as code.
 */
#include "testing/namespaces.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/source_text.hpp"
#include "testing/test_app.hpp"

namespace vesk::testing {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) {
  // The stream makes no folders, so they come first. Being a temporary, it is flushed and closed
  // by the end of the statement, before the check reads the file.
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

TEST(Namespaces, EverySourceOfTheTreeDeclaresInItsFolder) {
  const auto violations = namespace_violations(std::string(VESK_SOURCE_DIR) + "/src");
  EXPECT_TRUE(violations.empty()) << joined(violations);
}

TEST(Namespaces, FolderNamesTheNamespace) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"store/items.hpp", "vesk::store"},
      {"platform/shell.hpp", "vesk::platform"},
      {"platform/gtk/web_view.cpp", "vesk::platform::gtk"},
      {"platform/gtk/web_process/reply_channel.hpp", "vesk::platform::gtk"},
      {"main.cpp", ""},
  };
  for (const auto& [rel, ns] : cases) EXPECT_EQ(folder_namespace(rel), ns) << rel;
}

// One block of each kind: its own, one inside its own, a forward declaration of another folder's
// type, another folder's declarations, a look-alike in a comment and in a raw string.
TEST(Namespaces, NamesEachBlockInAnotherFolder) {
  TempDir dir;
  const fs::path src = dir / "src";
  write(src / "store/items.hpp",
        "#pragma once\nnamespace vesk::core {\nclass Db;\nstruct Call;\n}\n\nnamespace vesk::store {\nint a();\n}\n");
  write(src / "store/fixture.hpp", "namespace vesk::store::testing {\nint b();\n}\n");
  write(src / "core/db.hpp", "// namespace vesk::store {\nnamespace vesk::store {\nclass Db {};\n}\n");
  write(src / "app/setup.cpp", "const char* s = R\"(\nnamespace vesk::core {\nint c();\n)\";\n"
                               "namespace vesk::core {\nint c() { return '}'; }\n}  // namespace vesk::core\n");
  write(src / "core/error.hpp", "namespace vesk {\nclass AppError {};\n}\n");
  write(src / "main.cpp", "namespace vesk::app {\nint d();\n}\n");

  const auto violations = namespace_violations(src.string());
  // In path order, not the order of writing. The forward declarations, the nested namespace,
  // core/error.hpp and main.cpp, which has no folder namespace, add nothing.
  EXPECT_EQ(violations, (std::vector<std::string>{
                            "src/app/setup.cpp:5 declares in vesk::core: src/app/ is vesk::app",
                            "src/core/db.hpp:2 declares in vesk::store: src/core/ is vesk::core",
                        }))
      << joined(violations);
}

TEST(Namespaces, CodeOnlyKeepsOffsetsAndBlanksLiterals) {
  const std::string text = "int a = 1'000; // }\nchar b = '{'; auto c = R\"x(})x\"; /* { */ int d;\n";
  const std::string code = code_only(text);
  ASSERT_EQ(code.size(), text.size());
  EXPECT_EQ(std::count(code.begin(), code.end(), '{') + std::count(code.begin(), code.end(), '}'), 0);
  EXPECT_NE(code.find("int d;"), std::string::npos);
  // Fails if the separator is taken for an opening quote, since the digits after it would be
  // blanked.
  EXPECT_NE(code.find("1'000"), std::string::npos);
}

}  // namespace
}  // namespace vesk::testing
