// For the end-to-end test: a small window whose one button drags the URIs given as arguments,
// as a file manager would, so a drop onto Vesk can be made with the pointer alone.
#include <gtk/gtk.h>

namespace {

char** uris = nullptr;

void on_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  gtk_selection_data_set_uris(data, uris);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  uris = argv + 1;
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(win), "Vesk drag source");
  gtk_window_set_default_size(GTK_WINDOW(win), 160, 120);
  gtk_window_set_keep_above(GTK_WINDOW(win), TRUE);
  GtkWidget* button = gtk_button_new_with_label("Drag me");
  gtk_drag_source_set(button, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
  gtk_drag_source_add_uri_targets(button);
  g_signal_connect(button, "drag-data-get", G_CALLBACK(on_get), nullptr);
  g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_container_add(GTK_CONTAINER(win), button);
  gtk_widget_show_all(win);
  gtk_main();
  return 0;
}
