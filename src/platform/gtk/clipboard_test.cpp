/*
 * Checks on a real GTK clipboard that a secret write offers the password manager hint beside its
 * text, and that a later plain write no longer does. The fixture asks GTK for the offered targets
 * itself, since read_text shows only text.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>

#include "platform/fake/fake_shell.hpp"
#include "platform/gtk/services.hpp"

namespace vesk::platform::gtk {
namespace {

// Needs an X display; e2e/run.sh runs it under its Xvfb.
class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable is tested first, so GTK isn't initialized without it. A skip in SetUp also
    // keeps the test body from running.
    if (std::getenv("VESK_DISPLAY_TEST") == nullptr || !gtk_init_check(nullptr, nullptr))
      GTEST_SKIP() << "needs a display (e2e/run.sh)";
  }
  bool offers_hint() {
    GdkAtom* targets = nullptr;
    gint n = 0;
    bool found = false;
    // With no targets at all the call fails and found stays false, so an empty clipboard counts as
    // having no hint.
    if (gtk_clipboard_wait_for_targets(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), &targets, &n)) {
      for (gint i = 0; i < n; ++i) {
        gchar* name = gdk_atom_name(targets[i]);
        found = found || std::string(name) == "x-kde-passwordManagerHint";
        g_free(name);
      }
      g_free(targets);
    }
    return found;
  }
  fake::FakeShell shell;  // post_wait runs inline on this thread
};

TEST_F(Clipboard, SecretTextCarriesThePasswordManagerHint) {
  DesktopClipboard board(shell);
  ASSERT_TRUE(board.write_text("hunter2", true));
  EXPECT_EQ(board.read_text().value(), "hunter2");
  EXPECT_TRUE(offers_hint());
  GtkSelectionData* hint = gtk_clipboard_wait_for_contents(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
                                                           gdk_atom_intern("x-kde-passwordManagerHint", FALSE));
  ASSERT_NE(hint, nullptr);
  gint length = 0;
  const guchar* data = gtk_selection_data_get_data_with_length(hint, &length);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length)), "secret");
  gtk_selection_data_free(hint);

  // This replaces the secret offer, so the hint target has to go with it.
  ASSERT_TRUE(board.write_text("plain text", false));
  EXPECT_EQ(board.read_text().value(), "plain text");
  EXPECT_FALSE(offers_hint());
  ASSERT_TRUE(board.clear());
  EXPECT_EQ(board.read_text().value(), "");
}

}  // namespace
}  // namespace vesk::platform::gtk
