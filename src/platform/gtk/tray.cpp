#include "platform/gtk/tray.hpp"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include "platform/gtk/mark.hpp"

namespace vesk::platform::gtk {
namespace {

// The status item's id: the shell holds one tray, so it is the application's own.
constexpr char kAppId[] = "app.vesk.desktop";

struct ItemData {
  std::string id;
  const std::function<void(const std::string&)>* handler;
};

GtkWidget* build_menu(const std::vector<TrayMenuItem>& items, const std::function<void(const std::string&)>& handler) {
  GtkWidget* menu = gtk_menu_new();
  for (const auto& item : items) {
    GtkWidget* widget = nullptr;
    if (item.separator()) {
      widget = gtk_separator_menu_item_new();
    } else {
      widget = gtk_menu_item_new_with_label(item.text.c_str());
      gtk_widget_set_sensitive(widget, item.enabled ? TRUE : FALSE);
      if (!item.children.empty()) {
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), build_menu(item.children, handler));
      } else {
        auto* data = new ItemData{item.id, &handler};
        g_signal_connect_data(
            widget, "activate",
            G_CALLBACK(+[](GtkMenuItem*, gpointer p) {
              auto* d = static_cast<ItemData*>(p);
              (*d->handler)(d->id);
            }),
            data, +[](gpointer p, GClosure*) { delete static_cast<ItemData*>(p); }, GConnectFlags(0));
      }
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  }
  gtk_widget_show_all(menu);
  return menu;
}

// The installed program's icon from the theme; else (the build folder) the mark, written once to
// the runtime folder, as AppIndicator takes an absolute file too. Without a place to write it, a
// theme icon stands in.
std::string icon_name() {
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), kAppId)) return kAppId;
  const char* runtime = g_get_user_runtime_dir();
  const std::string path = std::string(runtime) + "/app.vesk.desktop-icon.png";
  if (save_mark(path, 64)) return path;
  return "accessories-text-editor";
}

}  // namespace

Tray::Tray(const std::string& id, const std::string& tooltip, std::function<void(const std::string&)> on_item)
    : id_(id), on_item_(std::move(on_item)) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  AppIndicator* indicator =
      app_indicator_new(kAppId, icon_name().c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  app_indicator_set_title(indicator, tooltip.c_str());
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  indicator_ = indicator;
}

Tray::~Tray() {
  if (indicator_ != nullptr) g_object_unref(indicator_);
}

PStatus Tray::set_menu(const std::vector<TrayMenuItem>& menu) {
  GtkWidget* widget = build_menu(menu, on_item_);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  app_indicator_set_menu(static_cast<AppIndicator*>(indicator_), GTK_MENU(widget));
  G_GNUC_END_IGNORE_DEPRECATIONS
  return {};
}

}  // namespace vesk::platform::gtk
