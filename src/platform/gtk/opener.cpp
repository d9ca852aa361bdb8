/*
 * Hands links and files to the desktop's default program, and shows a file in its folder. Both
 * routes can end in the same launch call, which takes a URI, so paths are converted first.
 */
#include <gio/gio.h>

#include <filesystem>

#include "platform/gtk/services.hpp"

namespace vesk::platform::gtk {
namespace {

PStatus launch(const std::string& uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    std::string text = error->message;
    g_error_free(error);
    return std::unexpected(text);
  }
  return {};
}

std::string file_uri(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  gchar* uri = g_file_get_uri(file);
  std::string out = uri;
  g_free(uri);
  g_object_unref(file);
  return out;
}

}  // namespace

PStatus GioOpener::open(const std::string& target) {
  gchar* scheme = g_uri_parse_scheme(target.c_str());
  // A target with a scheme goes on unchanged; one without is taken as a path.
  const bool is_uri = scheme != nullptr;
  g_free(scheme);
  return launch(is_uri ? target : file_uri(target));
}

PStatus GioOpener::reveal(const std::string& path) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus != nullptr) {
    const std::string uri = file_uri(path);
    const gchar* uris[] = {uri.c_str(), nullptr};
    // Blocks the caller for up to 3000 ms. The call takes over the floating arguments, so they
    // aren't freed here.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &error);
    g_object_unref(bus);
    if (reply != nullptr) {
      g_variant_unref(reply);
      return {};
    }
  }
  // Set by a failed connection or a failed call, never both.
  if (error != nullptr) g_error_free(error);
  // No file manager on the bus: open the folder that holds it.
  return launch(file_uri(std::filesystem::path(path).parent_path().string()));
}

}  // namespace vesk::platform::gtk
