/*
 * Runs commands that take a path against a path holding a zero character and checks that each is
 * refused with the same sentence. One table pairs a command with the argument the error must name,
 * and one loop calls them all on a single app. The checks after the loop look for side effects, so
 * a command that reported the error but had already acted would still fail the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/test_app.hpp"

namespace vesk::core {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The system calls stop at U+0000, the checks see the whole text: "victim.txt\0.md" passes as Markdown
// and writes victim.txt. Every command that names a file or folder refuses such a path first.
TEST(PathArguments, EveryCommandRefusesAPathHoldingAZero) {
  testing::TestApp t;
  const fs::path dir = fs::path(t.data_dir()).parent_path() / "files";
  testing::write_file(dir / "victim.txt", "keep");
  testing::write_file(dir / "secret.bin", "not an image");
  // The length is given because a string built from a bare literal would end at the zero. Here 2
  // counts the zero and the "x".
  const std::string folder = dir.string() + std::string("\0x", 2);
  // The text ends in ".md", but a system call would stop at "victim.txt".
  const std::string victim = (dir / "victim.txt").string() + std::string("\0.md", 4);
  const std::string created = (dir / "new.sh").string() + std::string("\0.md", 4);
  const std::string secret = (dir / "secret.bin").string() + std::string("\0.png", 5);
  const json none = json::array();
  const struct {
    std::string command;
    // The argument named in the expected error. It tells apart the two agent_file_save rows, one
    // with the zero in `path` and one with it in `cwds`. In the agent_files row the bad folder
    // comes second, so a check of the first entry alone would miss it.
    const char* key;
    json args;
  } cases[] = {
      {"read_text_file", "path", {{"path", victim}}},
      {"write_text_file", "path", {{"path", victim}, {"content", "overwritten"}}},
      {"write_text_file", "path", {{"path", created}, {"content", "#!/bin/sh"}}},
      {"image_data_url", "path", {{"path", secret}}},
      {"wallpaper_import", "path", {{"path", secret}}},
      {"path_info", "path", {{"path", folder}}},
      {"git_info", "path", {{"path", folder}}},
      {"open_path", "path", {{"path", folder}}},
      {"reveal_path", "path", {{"path", folder}}},
      {"launch_terminal", "path", {{"path", folder}}},
      {"launch_editor", "path", {{"path", folder}}},
      {"launch_claude", "path", {{"path", folder}, {"mode", "new"}}},
      {"launch_codex", "path", {{"path", folder}, {"mode", "new"}}},
      {"agent_files", "cwds", {{"cwds", {dir.string(), folder}}}},
      {"agent_file_save", "path", {{"path", victim}, {"content", "x"}, {"cwds", none}}},
      {"agent_file_save", "cwds", {{"path", (dir / "a.md").string()}, {"content", "x"}, {"cwds", {folder}}}},
      {"agent_skill_create", "base", {{"base", folder}, {"name", "n"}, {"description", "d"}, {"content", "c"}, {"cwds", none}}},
      {"claude_context", "cwd", {{"cwd", folder}}},
      {"claude_sessions", "cwd", {{"cwd", folder}}},
      {"claude_stats", "cwds", {{"cwds", {folder}}}},
      {"claude_transcript", "file", {{"file", folder}}},
      {"agent_sessions", "cwd", {{"cwd", folder}}},
      {"agent_stats", "cwds", {{"cwds", {folder}}}},
      {"agent_transcript", "file", {{"file", folder}}},
      {"import_read_file", "path", {{"path", victim}}},
      {"import_read_bytes", "path", {{"path", secret}}},
      {"import_delete_file", "path", {{"path", victim}}},
      {"backup_export", "path", {{"path", victim}}},
      {"backup_db", "dest", {{"dest", victim}}},
      {"backup_restore", "path", {{"path", victim}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.key);
    // The whole sentence is compared, so a command that fails for another reason, such as
    // secret.bin not being an image, doesn't pass as a refusal.
    EXPECT_EQ(t.call(c.command, c.args).error(), "invalid args `" + std::string(c.key) + "` for command `" +
                                                     c.command + "`: a path can't hold the character U+0000");
  }
  // Covers the rows that would overwrite, restore from or delete the file a cut path names.
  EXPECT_EQ(testing::read_file(dir / "victim.txt"), "keep");
  EXPECT_FALSE(fs::exists(dir / "new.sh"));
  EXPECT_FALSE(fs::exists(fs::path(t.data_dir()) / "wallpapers"));
  // The launch and git rows must be refused before a process starts, and the open and reveal rows
  // before the opener is called.
  EXPECT_TRUE(t.fake.processes.spawned().empty());
  EXPECT_TRUE(t.fake.opener.calls().empty());
}

}  // namespace
}  // namespace vesk::core
