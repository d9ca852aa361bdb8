/*
 * Drives the file commands by name against a temporary tree and compares whole replies, so the
 * exact error sentences are part of what is checked. Size limits are tested in pairs, one file
 * exactly at the limit and one a single byte over. After the writes and imports the tests also
 * look at the disk, since a refused command must leave nothing behind. The last test calls the
 * extension lookup directly, without the tree.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "testing/agent_files_fixture.hpp"
#include "desktop/image_files.hpp"

namespace vesk::desktop {
namespace {

using testing::AgentTree;
using nlohmann::json;
namespace fs = std::filesystem;

// googletest builds a new fixture for each test, so files made in one tree don't show up in
// another test.
class FileCommands : public ::testing::Test {
 protected:
  json run(const std::string& cmd, const json& args) const { return tree.call(cmd, args); }
  // Builds the complete reply object, so a reply that also carried an "ok" key would not compare
  // equal.
  static json err(const std::string& sentence) { return {{"err", sentence}}; }
  AgentTree tree;
};

TEST_F(FileCommands, ReadTextFileCapsTypesAndEncoding) {
  // The limit is inclusive: 2 * 1024 * 1024 = 2'097'152 bytes open, and one more is refused.
  tree.file("exact.md", std::string(2'097'152, 'a'));
  tree.file("over.md", std::string(2'097'153, 'a'));
  // In UTF-8 the byte E9 must be followed by continuation bytes; here a space follows, so the text
  // is invalid.
  tree.file("latin1.txt", "caf\xE9 cr\xE8me");
  tree.file("notes.txt", "plain text\n");
  // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(::mkfifo(tree.path("pipe").c_str(), 0600), 0);
  EXPECT_EQ(run("read_text_file", {{"path", tree.path("exact.md")}})["ok"].get<std::string>().size(), 2'097'152u);
  EXPECT_EQ(run("read_text_file", {{"path", tree.path("over.md")}}), err("That file is too large to open here."));
  EXPECT_EQ(run("read_text_file", {{"path", tree.path("latin1.txt")}}), err("stream did not contain valid UTF-8"));
  EXPECT_EQ(run("read_text_file", {{"path", tree.path("notes.txt")}}), json({{"ok", "plain text\n"}}));
  EXPECT_EQ(run("read_text_file", {{"path", "/dev/zero"}}), err("/dev/zero isn't a file."));
  EXPECT_EQ(run("read_text_file", {{"path", tree.path("pipe")}}), err(tree.path("pipe") + " isn't a file."));
  EXPECT_EQ(run("read_text_file", {{"path", tree.path("none.md")}}), err("No such file or directory"));
}

TEST_F(FileCommands, WriteTextFileSavesMarkdownOutsideReadOnlyRoots) {
  tree.file("home/.codex/skills/.system/x/SKILL.md", "system\n");
  tree.file("target.md", "old");
  ASSERT_EQ(::chmod(tree.path("target.md").c_str(), 0640), 0);
  // Two links with Markdown names: one leads to a Markdown file and may be written through, the
  // other leads to "bashrc" and must be refused because of its target's name.
  fs::create_symlink(tree.path("target.md"), tree.path("link.md"));
  tree.file("bashrc", "export PATH\n");
  fs::create_symlink(tree.path("bashrc"), tree.path("CLAUDE.md"));
  const std::string read_only = "Plugin and system files are read-only. Copy the skill to personal skills first.";
  const struct {
    std::string path;
    json reply;
  } cases[] = {
      {"notes/x.md", err("Only Markdown files can be saved from Vesk.")},
      {tree.path("x.txt"), err("Only Markdown files can be saved from Vesk.")},
      {tree.path("x.markdown"), err("Only Markdown files can be saved from Vesk.")},
      {tree.path("a/../x.md"), err("Use an absolute path without traversal components.")},
      {tree.path("home/.codex/skills/.system/x/SKILL.md"), err(read_only)},
      {tree.path("home/.claude/plugins/p/SKILL.md"), err(read_only)},
      {tree.path("home/.claude/skills/mine/SKILL.md"), json({{"ok", nullptr}})},
      {tree.path("new/deep/README.MD"), json({{"ok", nullptr}})},
      {tree.path("link.md"), json({{"ok", nullptr}})},
      {tree.path("CLAUDE.md"), err("Only Markdown files can be saved from Vesk.")},
  };
  // The cases run in order on one tree, and the checks after the loop look at what they left
  // together.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(run("write_text_file", {{"path", c.path}, {"content", "saved"}}), c.reply);
  }
  EXPECT_EQ(testing::read_file(tree.path("home/.codex/skills/.system/x/SKILL.md")), "system\n");
  // The refusal has to come before parent folders are created, or this folder would now exist.
  EXPECT_FALSE(fs::exists(tree.path("home/.claude/plugins")));
  EXPECT_EQ(testing::read_file(tree.path("new/deep/README.MD")), "saved");
  // Saving goes through the link: the link remains and its target gets the new text.
  EXPECT_TRUE(fs::is_symlink(tree.path("link.md")));
  EXPECT_EQ(testing::read_file(tree.path("target.md")), "saved");
  EXPECT_EQ(testing::read_file(tree.path("bashrc")), "export PATH\n");
  // The target keeps the 0640 set above, so a save must not reset an existing file's mode.
  EXPECT_EQ(fs::status(tree.path("target.md")).permissions() & fs::perms::mask, fs::perms(0640));
}

TEST_F(FileCommands, ImagesBecomeDataAddresses) {
  tree.file("photo.JPG", "\xFF\xD8\xFF");
  tree.file("drawing.svg", "<svg/>");
  tree.file("notes.txt", "x");
  tree.file("exact.png", std::string(26'214'400, '\0'));
  tree.file("over.png", std::string(26'214'401, '\0'));
  // Three bytes make exactly four base64 characters, so FF D8 FF becomes "/9j/" without padding.
  // The upper-case extension is accepted.
  EXPECT_EQ(run("image_data_url", {{"path", tree.path("photo.JPG")}}), json({{"ok", "data:image/jpeg;base64,/9j/"}}));
  EXPECT_EQ(run("image_data_url", {{"path", tree.path("drawing.svg")}}), json({{"ok", "data:image/svg+xml;base64,PHN2Zy8+"}}));
  EXPECT_EQ(run("image_data_url", {{"path", tree.path("notes.txt")}}), err("That isn't an image Vesk can show."));
  // 26'214'400 is 25 * 1024 * 1024. Divided by 3 it leaves 1 byte over, and that byte takes a last
  // padded group of 4 characters.
  EXPECT_EQ(run("image_data_url", {{"path", tree.path("exact.png")}})["ok"].get<std::string>().size(),
            std::string("data:image/png;base64,").size() + 26'214'400 / 3 * 4 + 4);
  EXPECT_EQ(run("image_data_url", {{"path", tree.path("over.png")}}), err("That image is over 25 MB."));
  // The extension is acceptable, so the reply comes from the missing file and not from the type
  // check.
  EXPECT_EQ(run("image_data_url", {{"path", "/dev/zero.png"}}), err("No such file or directory"));
}

TEST_F(FileCommands, WallpapersAreCopiedIntoTheDataFolder) {
  tree.file("Beach.PNG", "png bytes");
  tree.file("exact.webp", std::string(26'214'400, '\0'));
  tree.file("over.gif", std::string(26'214'401, '\0'));
  tree.file("notes.txt", "x");
  // The same picture is imported twice in one batch to show that the copies get different names.
  const auto replies = tree.invoke({{{"cmd", "wallpaper_import"}, {"args", {{"path", tree.path("Beach.PNG")}}}},
                                    {{"cmd", "wallpaper_import"}, {"args", {{"path", tree.path("Beach.PNG")}}}},
                                    {{"cmd", "wallpaper_import"}, {"args", {{"path", tree.path("exact.webp")}}}},
                                    {{"cmd", "wallpaper_import"}, {"args", {{"path", tree.path("over.gif")}}}},
                                    {{"cmd", "wallpaper_import"}, {"args", {{"path", tree.path("notes.txt")}}}}});
  // Special characters in the temporary path are escaped first, so a "." in it matches only a dot.
  // The copy's name is 32 lower-case hex digits, and "PNG" becomes "png".
  const std::regex copy(std::regex_replace(tree.path("data/wallpapers/"), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                        "[0-9a-f]{32}\\.png");
  const std::string first = replies[0]["ok"], second = replies[1]["ok"];
  EXPECT_TRUE(std::regex_match(first, copy)) << first;
  EXPECT_NE(first, second);
  EXPECT_EQ(testing::read_file(first), "png bytes");
  EXPECT_TRUE(replies[2].contains("ok")) << replies[2];
  EXPECT_EQ(replies[3], err("That image is over 25 MB."));
  EXPECT_EQ(replies[4], err("Pick a PNG, JPEG, WebP, GIF, BMP, AVIF or SVG image."));
  // Two copies of the beach and one of the webp; the refused imports leave no partial file.
  EXPECT_EQ(std::distance(fs::directory_iterator(tree.path("data/wallpapers")), fs::directory_iterator()), 3);
}

// Only the last path component counts, so "dir.png/file" has no type. A leading dot alone is no
// extension, and a byte that isn't UTF-8 gives none instead of failing.
TEST(ImageMime, ByExtension) {
  const struct {
    std::string path;
    std::optional<std::string_view> mime;
  } cases[] = {
      {"a.png", "image/png"},   {"a.JPG", "image/jpeg"}, {"a.Jpeg", "image/jpeg"}, {"a.webp", "image/webp"},
      {"a.gif", "image/gif"},   {"a.bmp", "image/bmp"},  {"a.avif", "image/avif"}, {"a.svg", "image/svg+xml"},
      {".png", std::nullopt},   {"png", std::nullopt},   {"a.tiff", std::nullopt}, {"dir.png/file", std::nullopt},
      {"a.p\xFFg", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(image_mime_for_extension(c.path), c.mime);
  }
}

}  // namespace
}  // namespace vesk::desktop
