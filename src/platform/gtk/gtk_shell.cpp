/*
 * Runs the program's GTK side: it owns the windows, the tray icon and the shortcuts, and brings
 * calls from other threads onto the main one. Work on windows, shortcuts and the tray goes through
 * post_wait, often by way of on_main or with_window, which is why the tables behind it carry no
 * lock. Events travel the other way, as script run in the pages. A window's record lives from
 * create_window to close, which must cut the signal handlers pointing to it before it is freed.
 * The process ends in finish, which doesn't return.
 */
#include "platform/gtk/gtk_shell.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <future>

#include "platform/accelerator.hpp"
#include "platform/gtk/color_scheme.hpp"
#include "platform/gtk/file_dialog.hpp"
#include "platform/gtk/file_drop.hpp"
#include "platform/gtk/hotkeys.hpp"
#include "platform/gtk/mark.hpp"
#include "platform/gtk/page_window.hpp"
#include "platform/gtk/tray.hpp"
#include "platform/gtk/web_view.hpp"
#include "util/json.hpp"

namespace vesk::platform::gtk {
namespace {

// Runs a posted task once. Removing the source makes GLib call drop_task, which frees the
// function, so it isn't deleted here.
gboolean run_task(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void drop_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

std::string no_window(const std::string& label) { return "window not found: " + label; }

// The window manager's idea of the active window: GTK's own flag drops while our key grab is
// active, which is exactly when the main shortcut asks.
bool window_has_focus(PageWindow& w) {
  GdkScreen* screen = gtk_widget_get_screen(w.window);
  GdkWindow* mine = gtk_widget_get_window(w.window);
  // A window not yet realized has a null GdkWindow, which would compare equal to a missing active
  // window below.
  if (mine == nullptr || !gtk_widget_get_visible(w.window)) return false;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (GDK_IS_X11_SCREEN(screen) && gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW"))) {
    GdkWindow* active = gdk_screen_get_active_window(screen);
    const bool ours = active == mine;
    if (active != nullptr) g_object_unref(active);
    return ours;
  }
  G_GNUC_END_IGNORE_DEPRECATIONS
  return gtk_window_is_active(GTK_WINDOW(w.window)) != FALSE;
}

// The page saves a sticky note's place after it moves or is resized; X11 reports both, and
// restacks, as configure events.
gboolean on_configure(GtkWidget* widget, GdkEventConfigure* e, gpointer p) {
  auto* pw = static_cast<PageWindow*>(p);
  WindowBox now;
  now.width = e->width;
  now.height = e->height;
  // GTK's position is the one gtk_window_move takes, so a saved place can be restored with it; the
  // event's own coordinates may differ by the frame.
  gtk_window_get_position(GTK_WINDOW(widget), &now.x, &now.y);
  const BoxChange change = box_change(pw->box, now);
  // Replaced only after the comparison, so that the next event is measured against this one.
  pw->box = now;
  if (change.moved) pw->shell->emit_window_event(*pw, "vesk-window://moved", "null");
  if (change.resized)
    pw->shell->emit_window_event(*pw, "vesk-window://resized", pw->maximized ? R"({"maximized":true})" : R"({"maximized":false})");
  return FALSE;
}

// Every window shows the program's mark.
void set_default_icon() {
  // If no image could be painted, the default icon is left as it was. GTK holds its own reference,
  // so ours is released.
  if (GdkPixbuf* icon = paint_mark(128)) {
    gtk_window_set_default_icon(icon);
    g_object_unref(icon);
  }
}

}  // namespace

// The constructing thread counts as the main thread from here on, so it must be the one that later
// calls run. GTK must be initialized before follow_desktop_color_scheme is reached.
GtkShell::GtkShell(ShellOptions options) : options_(options), main_id_(std::this_thread::get_id()) {
  register_app_scheme(*this, options_);
  set_default_icon();
  follow_desktop_color_scheme();
  if (options_.automation) connect_automation(*this);
  hotkeys_ = std::make_unique<Hotkeys>([this](std::uint32_t id, bool pressed, std::uint32_t time) {
    // Noted at once, ahead of the posted handler, because create_window uses this time for a
    // window opened in answer. Releases don't count.
    if (pressed) shortcut_time_ = time;
    // Handed on through the loop so the handler never runs inside the X event filter.
    post([this, id, pressed] {
      if (shortcut_handler_) shortcut_handler_(id, pressed);
    });
  });
}

GtkShell::~GtkShell() = default;

// The handlers are plain members read on the main thread, so set them there or before run.
void GtkShell::set_command_handler(CommandHandler handler) { command_handler_ = std::move(handler); }
void GtkShell::set_before_exit(std::function<void()> hook) { before_exit_ = std::move(hook); }

int GtkShell::run() {
  gtk_main();
  return exit_code_;
}

// Queues the task and returns without waiting; other threads may call it too. The default priority
// lets tasks take turns with ordinary events instead of waiting until the loop is idle.
void GtkShell::post(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)), drop_task);
}

// On the main thread the task runs inline, since waiting there would block the very loop that has
// to run it. Any other caller blocks until the task is over, so the loop must be running and the
// caller must not hold a lock the main thread needs.
void GtkShell::post_wait(std::function<void()> task) {
  if (on_main_thread()) {
    task();
    return;
  }
  std::promise<void> done;
  auto finished = done.get_future();
  // Capturing by reference works because this frame stays until set_value has been called.
  post([&] {
    task();
    done.set_value();
  });
  finished.wait();
}

bool GtkShell::on_main_thread() const { return std::this_thread::get_id() == main_id_; }

// Brings a result back from the main thread. The optional spares T a default constructor and is
// filled by the time post_wait returns.
template <class T>
T GtkShell::on_main(std::function<T()> task) {
  std::optional<T> out;
  post_wait([&] { out = task(); });
  return std::move(*out);
}

// Main thread only. The pointer belongs to windows_ and ends with close, so don't keep it across
// turns of the loop.
PageWindow* GtkShell::find(const std::string& label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

PageWindow* GtkShell::find_by_view(void* view) {
  for (auto& [label, w] : windows_)
    if (static_cast<void*>(w->view) == view) return w.get();
  return nullptr;
}

void* GtkShell::automation_view() {
  PageWindow* main = find("main");
  if (main != nullptr) return main->view;
  // Without a main window the table's first entry serves, which need not be the one created first.
  return windows_.empty() ? nullptr : windows_.begin()->second->view;
}

// Lookup and action share one task on the main thread, so a close queued by another thread can't
// fall between them.
PStatus GtkShell::with_window(const std::string& label, const std::function<void(PageWindow&)>& action) {
  return on_main<PStatus>([&]() -> PStatus {
    PageWindow* w = find(label);
    if (w == nullptr) return std::unexpected(no_window(label));
    action(*w);
    return {};
  });
}

// Builds the window, connects its signals, enters it in the tables and only then shows it. A label
// already in use is refused before anything is built.
PStatus GtkShell::create_window(const WindowOptions& o) {
  return on_main<PStatus>([&]() -> PStatus {
    if (windows_.count(o.label)) return std::unexpected("a window with the label `" + o.label + "` already exists");
    auto w = std::make_unique<PageWindow>();
    w->shell = this;
    w->label = o.label;
    GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* gw = GTK_WINDOW(win);
    w->window = win;
    gtk_window_set_title(gw, o.title.c_str());
    gtk_window_set_default_size(gw, static_cast<int>(o.width), static_cast<int>(o.height));
    // Either limit may be missing and then counts as 0: a minimum width of 400 alone gives 400 by
    // 0.
    if (o.min_width || o.min_height) {
      GdkGeometry hints{};
      hints.min_width = static_cast<int>(o.min_width.value_or(0));
      hints.min_height = static_cast<int>(o.min_height.value_or(0));
      gtk_window_set_geometry_hints(gw, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_resizable(gw, o.resizable);
    gtk_window_set_decorated(gw, o.decorations);
    gtk_window_set_keep_above(gw, o.always_on_top);
    gtk_window_set_skip_taskbar_hint(gw, o.skip_taskbar);
    gtk_window_set_accept_focus(gw, TRUE);
    gtk_window_set_focus_on_map(gw, o.focus);
    // Both coordinates are needed; with only one the window is centered.
    if (o.x && o.y) {
      gtk_window_move(gw, static_cast<int>(*o.x), static_cast<int>(*o.y));
    } else {
      gtk_window_set_position(gw, GTK_WIN_POS_CENTER);
    }
    // Transparency shows only through a compositor; without one it would paint black.
    GdkScreen* screen = gtk_widget_get_screen(win);
    const bool transparent = o.transparent && gdk_screen_is_composited(screen) && gdk_screen_get_rgba_visual(screen);
    // The visual must be chosen before the window is realized, and app-paintable keeps GTK from
    // drawing its own background behind the page.
    if (transparent) {
      gtk_widget_set_visual(win, gdk_screen_get_rgba_visual(screen));
      gtk_widget_set_app_paintable(win, TRUE);
    }
    w->view = create_page_view(*w, o.page, options_.automation, transparent);
    watch_file_drops(*w);
    gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(w->view));
    gtk_widget_show(GTK_WIDGET(w->view));
    // The record is on the heap, so this pointer stays valid when w moves into the table. The
    // handlers below use it until close disconnects them.
    PageWindow* raw = w.get();
    g_signal_connect(win, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer p) -> gboolean {
                       auto* pw = static_cast<PageWindow*>(p);
                       pw->shell->close_requested(pw->label);
                       // TRUE keeps GTK from destroying the window itself. The call above may have
                       // freed pw, so it must not be used after it.
                       return TRUE;
                     }),
                     raw);
    g_signal_connect(win, "window-state-event", G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* e, gpointer p) -> gboolean {
                       auto* pw = static_cast<PageWindow*>(p);
                       pw->minimized = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
                       const bool maximized = (e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
                       // State events also come for other changes, such as minimizing; the page is
                       // told only when the maximized state flips.
                       if (maximized != pw->maximized) {
                         // Stored before the event goes out, so a later resize from on_configure
                         // reports the same state.
                         pw->maximized = maximized;
                         pw->shell->emit_window_event(*pw, "vesk-window://resized",
                                                      maximized ? R"({"maximized":true})" : R"({"maximized":false})");
                       }
                       return FALSE;
                     }),
                     raw);
    g_signal_connect(win, "configure-event", G_CALLBACK(on_configure), raw);
    g_signal_connect(win, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer p) -> gboolean {
                       auto* pw = static_cast<PageWindow*>(p);
                       pw->shell->emit_window_event(*pw, "vesk-window://focus", R"({"focused":true})");
                       return FALSE;
                     }),
                     raw);
    g_signal_connect(win, "focus-out-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer p) -> gboolean {
                       auto* pw = static_cast<PageWindow*>(p);
                       pw->shell->emit_window_event(*pw, "vesk-window://focus", R"({"focused":false})");
                       return FALSE;
                     }),
                     raw);
    // The order of creation is kept here for window_labels and emit, while windows_ owns the
    // records. Both must hold the same labels.
    order_.push_back(o.label);
    windows_[o.label] = std::move(w);
    if (o.visible) {
      // GDK never sees the grabbed key press, so a window mapped in answer to a shortcut would
      // carry an old user time and the window manager would refuse it the focus.
      guint32 time = 0;
      // Zero means no shortcut has been pressed yet, and the window is then shown without a user
      // time.
      if (o.focus && shortcut_time_ != 0) {
        // Realizing creates the GdkWindow, so the time can be set on it before it is mapped.
        gtk_widget_realize(win);
        if (GdkWindow* gdk = gtk_widget_get_window(win); gdk != nullptr && GDK_IS_X11_WINDOW(gdk)) {
          // The later time wins: a shortcut at 5000 beats a last input at 4200, but an input at
          // 9000 beats the shortcut.
          time = std::max(shortcut_time_, gdk_x11_display_get_user_time(gdk_window_get_display(gdk)));
          gdk_x11_window_set_user_time(gdk, time);
        }
      }
      gtk_widget_show(win);
      if (time != 0) gtk_window_present_with_time(gw, time);
    }
    return {};
  });
}

bool GtkShell::window_exists(const std::string& label) {
  return on_main<bool>([&] { return find(label) != nullptr; });
}

std::vector<std::string> GtkShell::window_labels() {
  return on_main<std::vector<std::string>>([&] { return order_; });
}

PStatus GtkShell::show(const std::string& label) {
  return with_window(label, [](PageWindow& w) { gtk_widget_show(w.window); });
}

PStatus GtkShell::hide(const std::string& label) {
  return with_window(label, [](PageWindow& w) { gtk_widget_hide(w.window); });
}

// Presenting raises the window; the view must take the focus as well for typing to reach the page.
PStatus GtkShell::focus(const std::string& label) {
  return with_window(label, [](PageWindow& w) {
    gtk_window_present(GTK_WINDOW(w.window));
    gtk_widget_grab_focus(GTK_WIDGET(w.view));
  });
}

PStatus GtkShell::unminimize(const std::string& label) {
  return with_window(label, [](PageWindow& w) { gtk_window_deiconify(GTK_WINDOW(w.window)); });
}

PStatus GtkShell::center(const std::string& label) {
  return with_window(label, [](PageWindow& w) {
    GtkWindow* win = GTK_WINDOW(w.window);
    // An unrealized window has no GdkWindow to find a monitor by, so GTK is asked to place it when
    // it is shown.
    if (!gtk_widget_get_realized(w.window)) {
      gtk_window_set_position(win, GTK_WIN_POS_CENTER);
      return;
    }
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_display_get_default(), gtk_widget_get_window(w.window));
    if (monitor == nullptr) return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    int width = 0;
    int height = 0;
    gtk_window_get_size(win, &width, &height);
    // The work area leaves out panels. With one of 1920 by 1048 starting at 0,32, a window of 800
    // by 600 goes to x = 0 + 1120 / 2 = 560 and y = 32 + 448 / 2 = 256.
    gtk_window_move(win, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
  });
}

// Closes without asking the close handler; close_requested is the path that asks.
PStatus GtkShell::close(const std::string& label) {
  return on_main<PStatus>([&]() -> PStatus {
    auto it = windows_.find(label);
    if (it == windows_.end()) return std::unexpected(no_window(label));
    // The local pointer keeps the record alive until the end of this task, while find already
    // stops returning it.
    std::unique_ptr<PageWindow> w = std::move(it->second);
    windows_.erase(it);
    std::erase(order_, label);
    // Signals still queued for the view must not reach the freed window record.
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(w->view), w.get());
    g_signal_handlers_disconnect_by_data(w->window, w.get());
    g_signal_handlers_disconnect_by_data(w->view, w.get());
    // This comes last because the view goes down with its window, and the lines above still need
    // it.
    gtk_widget_destroy(w->window);
    return {};
  });
}

PResult<bool> GtkShell::is_visible(const std::string& label) {
  return on_main<PResult<bool>>([&]() -> PResult<bool> {
    PageWindow* w = find(label);
    if (w == nullptr) return std::unexpected(no_window(label));
    // This is GTK's own flag, so a minimized or covered window still counts as visible.
    return gtk_widget_get_visible(w->window) != FALSE;
  });
}

PResult<bool> GtkShell::is_focused(const std::string& label) {
  return on_main<PResult<bool>>([&]() -> PResult<bool> {
    PageWindow* w = find(label);
    if (w == nullptr) return std::unexpected(no_window(label));
    return window_has_focus(*w);
  });
}

PResult<bool> GtkShell::is_minimized(const std::string& label) {
  return on_main<PResult<bool>>([&]() -> PResult<bool> {
    PageWindow* w = find(label);
    if (w == nullptr) return std::unexpected(no_window(label));
    return w->minimized;
  });
}

PStatus GtkShell::set_content_protection(const std::string& label, bool on) {
  // X11 has no way to keep a window out of screen captures: recorded only.
  return with_window(label, [on](PageWindow& w) { w.content_protection = on; });
}

void GtkShell::emit_window_event(PageWindow& w, const std::string& event, const std::string& payload_json) {
  // A view showing anything but one of the app's own pages gets no events.
  if (!is_app_uri(webkit_web_view_get_uri(w.view))) return;
  // Both values are quoted, so the payload reaches the page as a string of JSON text. A page that
  // hasn't defined the function yet misses the event; it isn't queued.
  const std::string script = "window.__vesk_ipc_deliver__ && window.__vesk_ipc_deliver__(" + util::json_quote(event) +
                             ", " + util::json_quote(payload_json) + ")";
  webkit_web_view_evaluate_javascript(w.view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Returns before delivery, so success says only that the event was queued. Without a target it
// goes to every window, and a target that matches no label reaches none.
PStatus GtkShell::emit(const std::string& event, const std::string& payload_json, const std::optional<std::string>& target) {
  post([this, event, payload_json, target] {
    for (const auto& label : order_) {
      if (target && *target != label) continue;
      if (PageWindow* w = find(label)) emit_window_event(*w, event, payload_json);
    }
  });
  return {};
}

void GtkShell::set_close_handler(std::function<bool(const std::string&)> handler) { close_handler_ = std::move(handler); }

void GtkShell::close_requested(const std::string& label) {
  const bool prevented = close_handler_ ? close_handler_(label) : false;
  // The handler may have closed the window itself, so it is looked up again. With no handler set,
  // the window simply closes.
  if (!prevented && find(label) != nullptr) (void)close(label);
}

PResult<std::uint32_t> GtkShell::parse_shortcut(const std::string& accelerator) {
  auto parsed = parse_accelerator(accelerator);
  if (!parsed) return std::unexpected(parsed.error());
  const std::uint32_t id = parsed->id();
  // register_shortcut receives only the id, so the accelerator's text is kept under it here;
  // parsing must come first.
  post_wait([&] { accelerators_[id] = parsed->canonical(); });
  return id;
}

PStatus GtkShell::register_shortcut(std::uint32_t id) {
  return on_main<PStatus>([&]() -> PStatus {
    auto it = accelerators_.find(id);
    if (it == accelerators_.end()) return std::unexpected("the shortcut was never parsed");
    auto parsed = parse_accelerator(it->second);
    if (!parsed) return std::unexpected(parsed.error());
    return hotkeys_->grab(*parsed);
  });
}

PStatus GtkShell::unregister_all_shortcuts() {
  // The parsed accelerators stay, so an id can be registered again without another parse_shortcut.
  post_wait([this] { hotkeys_->ungrab_all(); });
  return {};
}

void GtkShell::set_shortcut_handler(std::function<void(std::uint32_t, bool)> handler) {
  shortcut_handler_ = std::move(handler);
}

PStatus GtkShell::create_tray(const std::string& id, const std::string& tooltip, const std::vector<TrayMenuItem>& menu) {
  return on_main<PStatus>([&]() -> PStatus {
    // There is room for one tray icon, so a second is refused whatever its id.
    if (tray_) return std::unexpected("the tray icon " + id + " already exists");
    // The handler is looked up at each menu choice, so it may be set after the tray is created.
    tray_ = std::make_unique<Tray>(id, tooltip, [this](const std::string& item) {
      if (tray_menu_handler_) tray_menu_handler_(item);
    });
    return tray_->set_menu(menu);
  });
}

PStatus GtkShell::set_tray_menu(const std::string& id, const std::vector<TrayMenuItem>& menu) {
  return on_main<PStatus>([&]() -> PStatus {
    if (!tray_ || tray_->id() != id) return std::unexpected("no tray icon " + id);
    return tray_->set_menu(menu);
  });
}

void GtkShell::set_tray_handlers(std::function<void(const std::string&)> on_menu, std::function<void(TrayClick)>) {
  // AppIndicator reports no clicks on the icon itself: every click opens the menu.
  tray_menu_handler_ = std::move(on_menu);
}

PResult<std::optional<std::vector<std::string>>> GtkShell::file_dialog(const FileDialogOptions& options) {
  return on_main<PResult<std::optional<std::vector<std::string>>>>([&] {
    PageWindow* main = find("main");
    // The dialog runs a nested loop, so posted tasks and events go on while the caller waits for
    // the user's answer.
    return run_file_dialog(main != nullptr ? GTK_WINDOW(main->window) : nullptr, options);
  });
}

// The hook runs first, while the program is still whole. The flush is needed because _exit writes
// out no buffered streams.
void GtkShell::finish(int code) {
  exit_code_ = code;
  if (before_exit_) before_exit_();
  std::fflush(nullptr);
  // Worker threads end with the process; nothing is unwound under them.
  ::_exit(code);
}

// On the main thread this doesn't return. Elsewhere it does, and the process ends when the loop
// reaches the task.
void GtkShell::exit(int code) {
  if (on_main_thread()) {
    finish(code);
  } else {
    post([this, code] { finish(code); });
  }
}

void GtkShell::restart() {
  // Posted even from the main thread, so the caller, such as the app_restart operation, finishes
  // its own work first.
  post([this] {
    if (before_exit_) before_exit_();
    // Cleared because finish would run the hook a second time. It has to run before the relaunch,
    // so its work is done when the new process starts.
    before_exit_ = nullptr;
    // After an update the running program's path holds the new one: that is what starts.
    if (relaunch_) relaunch_();
    finish(0);
  });
}

}  // namespace vesk::platform::gtk
