#include "platform/gtk/file_drop.hpp"

#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "platform/gtk/gtk_shell.hpp"
#include "platform/gtk/page_window.hpp"

namespace vesk::platform::gtk {
namespace {

// A drop carries at most this many paths to the page; the rest are left behind.
constexpr std::size_t kMaxPaths = 256;

// WebKit asks for the drag's data while the pointer moves over the view, before the drop: the
// last URI list of this very drag is what its drop files.
void on_data(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint, gpointer p) {
  auto* w = static_cast<PageWindow*>(p);
  gchar** uris = gtk_selection_data_get_uris(data);
  if (uris == nullptr) return;
  w->drag_paths = local_paths(uris);
  w->drag_context = context;
  g_strfreev(uris);
}

// A drop of local files is ours alone: left to WebKit, it would open the first one in the view.
// Anything else (text onto a field) WebKit takes as before.
gboolean on_drop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer p) {
  auto* w = static_cast<PageWindow*>(p);
  std::vector<std::string> paths = std::move(w->drag_paths);
  const bool this_drag = w->drag_context == context;
  w->drag_paths.clear();
  w->drag_context = nullptr;
  if (!this_drag || paths.empty()) return FALSE;
  gtk_drag_finish(context, TRUE, FALSE, time);
  w->shell->emit_window_event(*w, "vesk-window://file-drop", file_drop_payload(paths));
  return TRUE;
}

}  // namespace

std::vector<std::string> local_paths(const char* const* uris) {
  std::vector<std::string> out;
  for (std::size_t i = 0; uris != nullptr && uris[i] != nullptr && out.size() < kMaxPaths; ++i) {
    gchar* path = g_filename_from_uri(uris[i], nullptr, nullptr);
    if (path == nullptr) continue;
    if (*path != '\0') out.emplace_back(path);
    g_free(path);
  }
  return out;
}

std::string file_drop_payload(const std::vector<std::string>& paths) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& p : paths) list.push_back(p);
  // A path that is not UTF-8 cannot travel as JSON text: it is replaced, and fails path_info.
  return nlohmann::json{{"paths", list}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void watch_file_drops(PageWindow& window) {
  g_signal_connect(window.view, "drag-data-received", G_CALLBACK(on_data), &window);
  g_signal_connect(window.view, "drag-drop", G_CALLBACK(on_drop), &window);
}

}  // namespace vesk::platform::gtk
