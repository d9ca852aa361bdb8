/*
 * Checks the include rules twice over: on the real source tree, where both checks must find
 * nothing, and on small trees written to a temporary folder, where the exact sentences are
 * compared. The small trees hold allowed includes beside forbidden ones, so a check that reports
 * too much fails as surely as one that reports too little.
 */
#include "testing/layers.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/test_app.hpp"

namespace vesk::testing {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// check reads it.
void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

TEST(Layers, EveryIncludeOfTheTreeRunsDown) {
  const auto violations = layer_violations(std::string(VESK_SOURCE_DIR) + "/src");
  EXPECT_TRUE(violations.empty()) << joined(violations);
}

// A small tree with one include of each kind: down, within, up, from a backend into the context
// beside it, from a test, into a folder on no floor.
TEST(Layers, NamesEachIncludeThatRunsUp) {
  TempDir dir;
  const fs::path src = dir / "src";
  write(src / "util/json.hpp", "#pragma once\n");
  write(src / "core/error.hpp", "#pragma once\n#include \"util/json.hpp\"\n#include <vector>\n");
  write(src / "store/db.hpp", "#pragma once\n#include \"core/error.hpp\"\n#include \"store/meta.hpp\"\n");
  // Has a slash but does not exist under src, so it counts as a library's header and is passed
  // over.
  write(src / "store/meta.hpp", "#pragma once\n#include \"nlohmann/json.hpp\"\n");
  write(src / "app/setup.hpp", "#pragma once\n");
  // The blank line counts too, which is why the expected sentence says core/app.cpp:3.
  write(src / "core/app.cpp", "#include \"core/error.hpp\"\n\n#include \"app/setup.hpp\"\n");
  // The same upward include as in core/app.cpp, but the _test.cpp ending leaves it out.
  write(src / "core/app_test.cpp", "#include \"app/setup.hpp\"\n");
  write(src / "context/csp.hpp", "#pragma once\n");
  write(src / "platform/gtk/bridge.cpp", "#include \"context/csp.hpp\"\n#include \"store/db.hpp\"\n");
  // This include is not reported by itself: a folder on no floor gets one sentence and its files
  // are not read.
  write(src / "attic/old.cpp", "#include \"core/error.hpp\"\n");
  // A file at the top of src belongs to no folder, so main.cpp may include from anywhere.
  write(src / "main.cpp", "#include \"app/setup.hpp\"\n#include \"platform/gtk/bridge.cpp\"\n");

  const auto violations = layer_violations(src.string());
  // Sentences come in sorted path order, then by line within a file, so the whole vector can be
  // compared.
  EXPECT_EQ(violations, (std::vector<std::string>{
                            "src/attic/ is on no floor: give it one in src/testing/layers.cpp",
                            "src/core/app.cpp:3 includes \"app/setup.hpp\": core/ may include only util, platform",
                            "src/platform/gtk/bridge.cpp:1 includes \"context/csp.hpp\": platform/gtk/ may include only "
                            "util, platform",
                            "src/platform/gtk/bridge.cpp:2 includes \"store/db.hpp\": platform/gtk/ may include only "
                            "util, platform",
                        }))
      << joined(violations);
}

// Reaches further than the floors: it also follows includes through tools/ and through fixtures,
// which the floor check skips.
TEST(Layers, NoTwoFoldersIncludeEachOther) {
  const auto cycles = folder_cycles(VESK_SOURCE_DIR);
  EXPECT_TRUE(cycles.empty()) << joined(cycles);
}

// A backend and the folder it includes that includes the platform back; a fixture that reaches a
// tool which includes the fixture's folder's caller; tests and src/testing/ left out.
TEST(Layers, NamesEachRingOfFolders) {
  TempDir dir;
  write(dir / "src/platform/shell.hpp", "#pragma once\n");
  write(dir / "src/context/assets.hpp", "#pragma once\n#include \"platform/shell.hpp\"\n");
  // Counts as src/platform here, not as a folder of its own, so it closes the ring with
  // src/context.
  write(dir / "src/platform/gtk/web_view.cpp", "#include \"context/assets.hpp\"\n");
  write(dir / "src/agents/files.hpp", "#pragma once\n");
  // The bare "session.hpp" is neither beside this file nor in src/, so it is found in tools/invoke
  // and gives the edge from src/agents to that tool.
  write(dir / "src/agents/files_fixture.hpp", "#include \"session.hpp\"\n#include \"testing/app.hpp\"\n");
  write(dir / "src/app/setup.hpp", "#pragma once\n#include \"agents/files.hpp\"\n");
  write(dir / "tools/invoke/session.hpp", "#pragma once\n#include \"app/setup.hpp\"\n");
  // Includes agents back, but nothing is read from src/testing, so agents and testing make no
  // ring.
  write(dir / "src/testing/app.hpp", "#include \"app/setup.hpp\"\n#include \"agents/files_fixture.hpp\"\n");
  // Were this test counted, store -> app and app -> store from the next line would make a third
  // ring.
  write(dir / "src/store/items_test.cpp", "#include \"app/setup.hpp\"\n");
  write(dir / "src/app/items.hpp", "#include \"store/items.hpp\"\n");
  write(dir / "src/store/items.hpp", "#pragma once\n");

  const auto cycles = folder_cycles(dir.str());
  // Each ring is told once, from its least folder in string order: src/agents comes before src/app
  // and tools/invoke, so the search from those two reports nothing.
  EXPECT_EQ(cycles, (std::vector<std::string>{
                        "src/agents/ -> tools/invoke/ -> src/app/ -> src/agents/ include each other: "
                        "src/agents/files_fixture.hpp:1 includes \"session.hpp\", tools/invoke/session.hpp:2 "
                        "includes \"app/setup.hpp\", src/app/setup.hpp:2 includes \"agents/files.hpp\"",
                        "src/context/ -> src/platform/ -> src/context/ include each other: "
                        "src/context/assets.hpp:2 includes \"platform/shell.hpp\", src/platform/gtk/web_view.cpp:1 "
                        "includes \"context/assets.hpp\"",
                    }))
      << joined(cycles);
}

}  // namespace
}  // namespace vesk::testing
