/*
 * Puts text on the desktop clipboard, reads it back and clears it, doing the GTK work through
 * post_wait so that a caller on another thread blocks until it is done. Written text is held in an
 * Offer that GTK reaches through two callbacks: give answers each request for the data, and drop
 * frees the Offer once the clipboard gets new contents.
 */
#include <gtk/gtk.h>

#include <cstring>

#include "platform/gtk/services.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::platform::gtk {
namespace {

constexpr const char* kPasswordHint = "x-kde-passwordManagerHint";

struct Offer {
  util::SecureString text;
  bool secret;
};

void give(::GtkClipboard*, GtkSelectionData* selection, guint, gpointer data) {
  auto* offer = static_cast<Offer*>(data);
  GdkAtom target = gtk_selection_data_get_target(selection);
  if (target == gdk_atom_intern_static_string(kPasswordHint)) {
    // The hint's answer is these six bytes, in 8-bit units; the clipboard text itself isn't sent
    // under this target.
    gtk_selection_data_set(selection, target, 8, reinterpret_cast<const guchar*>("secret"), 6);
    return;
  }
  gtk_selection_data_set_text(selection, offer->text.str().c_str(), static_cast<gint>(offer->text.size()));
}

void drop(::GtkClipboard*, gpointer data) { delete static_cast<Offer*>(data); }

::GtkClipboard* board() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

}  // namespace

PStatus DesktopClipboard::write_text(const std::string& text, bool secret) {
  PStatus out;
  shell_.post_wait([&] {
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_text_targets(list, 0);
    if (secret) gtk_target_list_add(list, gdk_atom_intern_static_string(kPasswordHint), 0, 1);
    int count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    auto* offer = new Offer{util::SecureString(text), secret};
    // On refusal GTK calls neither callback, so the offer is deleted here; once accepted, it
    // belongs to drop.
    if (!gtk_clipboard_set_with_data(board(), targets, static_cast<guint>(count), give, drop, offer)) {
      delete offer;
      out = std::unexpected("the clipboard refused the text");
    }
    gtk_target_table_free(targets, count);
    gtk_target_list_unref(list);
  });
  return out;
}

PResult<std::string> DesktopClipboard::read_text() {
  std::string out;
  shell_.post_wait([&] {
    // The wait runs the main loop, so other events may be handled before it returns. Null means no
    // text, which the caller sees as an empty string.
    gchar* text = gtk_clipboard_wait_for_text(board());
    if (text != nullptr) {
      out = text;
      g_free(text);
    }
  });
  return out;
}

PStatus DesktopClipboard::clear() {
  // This takes the clipboard over, so an Offer from an earlier write goes through drop.
  shell_.post_wait([] { gtk_clipboard_set_text(board(), "", 0); });
  return {};
}

}  // namespace vesk::platform::gtk
