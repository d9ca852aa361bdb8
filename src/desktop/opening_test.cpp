/*
 * Sends the open_url, open_path, reveal_path and clipboard_write commands through a TestApp and
 * checks both ends: the reply to the caller and what reached the fake opener or clipboard. The
 * fake opener keeps its record for the life of one TestApp, so the expected lists follow the order
 * of the calls. A failure is armed with fail_next just before the call that has to meet it.
 */
#include "desktop/opening.hpp"

#include <gtest/gtest.h>

#include "testing/test_app.hpp"

namespace vesk::desktop {
namespace {

namespace fs = std::filesystem;

TEST(OpenUrl, OnlyWebAndMailAddressesLeaveTheProgram) {
  testing::TestApp t;
  const std::string refused = "Only web and mail links can be opened.";
  const std::pair<std::string, std::string> cases[] = {
      {"HTTPS://Example.COM/Path", "open HTTPS://Example.COM/Path"},
      {"  http://example.com  ", "open http://example.com"},
      {"example.com/path", "open https://example.com/path"},
      {"mailto:me@example.com", "open mailto:me@example.com"},
      {"MAILTO:", "open MAILTO:"},
      {"localhost:8080", refused},
      {"two words", refused},
      {"two words.com", refused},
      {"ftp://x.y", refused},
      {"file:///etc/passwd", refused},
      {"javascript:alert(1)", refused},
      {"", refused},
      {"   ", refused},
  };
  std::vector<std::string> opened;
  for (const auto& [url, expected] : cases) {
    SCOPED_TRACE(url);
    auto r = t.call("open_url", {{"url", url}});
    if (expected.starts_with("open ")) {
      EXPECT_TRUE(r.ok) << r.error();
      opened.push_back(expected);
    } else {
      EXPECT_EQ(r.error(), expected);
    }
  }
  // Comparing the whole list also shows that no refused address reached the opener.
  EXPECT_EQ(t.fake.opener.calls(), opened);
  t.fake.opener.fail_next("open", "no handler for https");
  EXPECT_EQ(t.call("open_url", {{"url", "https://x.y"}}).error(),
            "Couldn't open the link: no handler for https");
}

TEST(OpenPath, OpenPathTakesThePathAsGivenRevealTrimsIt) {
  testing::TestApp t;
  testing::TempDir dir;
  const std::string file = (dir / "read me.md").string();
  testing::write_file(file, "x");
  // Two spaces stand before "doesn't": one belongs to the untrimmed path, the other to the
  // sentence.
  EXPECT_EQ(t.call("open_path", {{"path", file + " "}}).error(), file + "  doesn't exist.");
  EXPECT_TRUE(t.call("open_path", {{"path", dir.str()}}).ok);
  EXPECT_TRUE(t.call("reveal_path", {{"path", "  " + file + " "}}).ok);
  EXPECT_TRUE(t.call("reveal_path", {{"path", dir.str() + "/ "}}).ok);
  EXPECT_EQ(t.call("reveal_path", {{"path", " " + dir.str() + "/gone "}}).error(),
            dir.str() + "/gone doesn't exist.");
  // The two failed calls leave no record, and the trailing slash of the folder survives the trim.
  EXPECT_EQ(t.fake.opener.calls(),
            (std::vector<std::string>{"open " + dir.str(), "reveal " + file, "open " + dir.str() + "/"}));

  t.fake.opener.fail_next("open", "no application for inode/directory");
  EXPECT_EQ(t.call("open_path", {{"path", dir.str()}}).error(),
            "Couldn't open it: no application for inode/directory");
  // Unlike open_path, reveal_path hands on the reason with no words of its own before it.
  t.fake.opener.fail_next("reveal", "no file manager");
  EXPECT_EQ(t.call("reveal_path", {{"path", file}}).error(), "no file manager");
}

TEST(ClipboardWrite, PlainTextInHistoryEvenWhenEmpty) {
  testing::TestApp t;
  (void)t.fake.clipboard.write_text("before", true);
  // The clipboard already holds "before", so reading back "" proves that an empty text is written,
  // not skipped.
  EXPECT_TRUE(t.call("clipboard_write", {{"text", ""}}).ok);
  EXPECT_EQ(*t.fake.clipboard.read_text(), "");
  EXPECT_FALSE(t.fake.clipboard.last_write_secret());
  EXPECT_TRUE(t.call("clipboard_write", {{"text", "ssh host\n"}}).ok);
  EXPECT_EQ(*t.fake.clipboard.read_text(), "ssh host\n");
  EXPECT_EQ(t.fake.clipboard.clears(), 0);
  t.fake.clipboard.fail_next("write", "the clipboard refused the text");
  EXPECT_EQ(t.call("clipboard_write", {{"text", "x"}}).error(),
            "Couldn't copy: the clipboard refused the text");
  // A number is refused, not turned into the text "3".
  EXPECT_EQ(
      t.call("clipboard_write", {{"text", 3}}).error(),
      "invalid args `text` for command `clipboard_write`: invalid type: integer `3`, expected a string");
}

}  // namespace
}  // namespace vesk::desktop
