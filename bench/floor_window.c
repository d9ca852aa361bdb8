/* The floor of the start-up benchmark: a bare GTK3 window holding one WebKitGTK view, mapped once
 * its one-line page has loaded. The window's title is its first argument. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static void on_load(WebKitWebView *view, WebKitLoadEvent event, gpointer window) {
  (void)view;
  if (event == WEBKIT_LOAD_FINISHED) gtk_widget_show(GTK_WIDGET(window));
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), argc > 1 ? argv[1] : "floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1320, 850);
  GtkWidget *view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show(view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<p>A bare WebKitGTK window.</p>", NULL);
  gtk_main();
  return 0;
}
