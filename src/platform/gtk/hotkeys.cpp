/*
 * Turns accelerators into X11 key grabs on the root window and reports their presses and releases
 * through one callback. grab() goes from key name to keysym to key code and records in grabs_ what
 * the X server accepted. The GDK filter passes key events to handle(), which looks them up there
 * by key code and modifiers. Key codes depend on the keyboard layout, so a keymap change runs
 * regrab().
 */
#include "platform/gtk/hotkeys.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <array>
#include <cstdio>
#include <string_view>

namespace vesk::platform::gtk {
namespace {

// X matches a grab's modifiers exactly, so each shortcut is grabbed four times: plain, with Caps
// Lock, with Mod2 (usually Num Lock), and with both.
constexpr unsigned kLockMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned kIgnored = LockMask | Mod2Mask | Mod3Mask | Mod5Mask;

KeySym keysym_for(const std::string& key) {
  struct Named {
    std::string_view name;
    KeySym sym;
  };
  static constexpr std::array<Named, 22> named{{
      {"Space", XK_space},       {"Enter", XK_Return},     {"Tab", XK_Tab},         {"Escape", XK_Escape},
      {"Backspace", XK_BackSpace}, {"Delete", XK_Delete},  {"Insert", XK_Insert},   {"Home", XK_Home},
      {"End", XK_End},           {"PageUp", XK_Prior},     {"PageDown", XK_Next},   {"Up", XK_Up},
      {"Down", XK_Down},         {"Left", XK_Left},        {"Right", XK_Right},     {"Plus", XK_plus},
      {"Minus", XK_minus},       {"Comma", XK_comma},      {"Period", XK_period},   {"Slash", XK_slash},
      {"Backquote", XK_grave},   {"Semicolon", XK_semicolon},
  }};
  if (key == "Quote") return XK_apostrophe;
  // Letters map to the lower-case keysym, the one typed without Shift: "C" gives XK_a + 2, which
  // is XK_c.
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return XK_a + (key[0] - 'A');
  if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') return XK_0 + (key[0] - '0');
  // The length check leaves a lone "F" to the letter case above. "F12" gives XK_F1 + 11; std::stoi
  // throws if no number follows the F.
  if (key.size() >= 2 && key[0] == 'F') return XK_F1 + (std::stoi(key.substr(1)) - 1);
  for (const auto& n : named)
    if (n.name == key) return n.sym;
  return NoSymbol;
}

// The key code that types `sym` in the current layout: GDK's keymap follows layout changes,
// where Xlib's core mapping may still hold the old one. The first group and level win.
KeyCode keycode_for(Display* display, KeySym sym) {
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  KeyCode best = 0;
  int best_rank = 0;
  if (keymap != nullptr && gdk_keymap_get_entries_for_keyval(keymap, static_cast<guint>(sym), &keys, &count)) {
    for (gint i = 0; i < count; ++i) {
      // Group outweighs level: group 0 level 1 ranks 1, group 1 level 0 ranks 16. X key codes
      // start at 8, so a best of 0 means none found yet.
      const int rank = keys[i].group * 16 + keys[i].level;
      if (best == 0 || rank < best_rank) {
        best = static_cast<KeyCode>(keys[i].keycode);
        best_rank = rank;
      }
    }
    g_free(keys);
  }
  return best != 0 ? best : XKeysymToKeycode(display, sym);
}

void on_keys_changed(GdkKeymap*, gpointer data) { static_cast<Hotkeys*>(data)->regrab(); }

// Null when GDK runs on another backend such as Wayland; callers must check before any Xlib call.
Display* x_display() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  return GDK_DISPLAY_XDISPLAY(display);
}

GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* event = static_cast<XEvent*>(xevent);
  if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
  const bool ours = static_cast<Hotkeys*>(data)->handle(event->type, event->xkey.keycode, event->xkey.state,
                                                                static_cast<std::uint32_t>(event->xkey.time));
  // Removing a matched event keeps GDK from also delivering it as an ordinary key event.
  return ours ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}

}  // namespace

Hotkeys::Hotkeys(std::function<void(std::uint32_t, bool, std::uint32_t)> on_key) : on_key_(std::move(on_key)) {
  // A null window makes the filter see the events of all windows, which is needed because grabbed
  // keys are reported on the root window. The filter holds a raw `this`, so the destructor must
  // remove it.
  gdk_window_add_filter(nullptr, filter, this);
  // Without detectable auto-repeat a held key sends release-press pairs.
  if (Display* d = x_display()) XkbSetDetectableAutoRepeat(d, True, nullptr);
  if (GdkDisplay* display = gdk_display_get_default())
    keys_changed_ = g_signal_connect(gdk_keymap_get_for_display(display), "keys-changed", G_CALLBACK(on_keys_changed), this);
}

Hotkeys::~Hotkeys() {
  if (keys_changed_ != 0)
    if (GdkDisplay* display = gdk_display_get_default())
      g_signal_handler_disconnect(gdk_keymap_get_for_display(display), keys_changed_);
  ungrab_all();
  gdk_window_remove_filter(nullptr, filter, this);
}

PStatus Hotkeys::grab(const Accelerator& accelerator) {
  Display* display = x_display();
  if (display == nullptr) return std::unexpected("global shortcuts need an X11 display");
  if (grabs_.count(accelerator.id())) return std::unexpected(std::string("the shortcut is already registered"));
  const KeySym sym = keysym_for(accelerator.key);
  const KeyCode code = sym == NoSymbol ? 0 : keycode_for(display, sym);
  // Code 0 must stop here: XGrabKey reads 0 as AnyKey and would grab the whole keyboard for these
  // modifiers.
  if (code == 0) return std::unexpected("the key " + accelerator.key + " has no key code on this keyboard");
  unsigned mods = 0;
  if (accelerator.ctrl) mods |= ControlMask;
  if (accelerator.alt) mods |= Mod1Mask;
  if (accelerator.shift) mods |= ShiftMask;
  if (accelerator.super) mods |= Mod4Mask;
  GdkDisplay* gdk = gdk_display_get_default();
  const Window root = DefaultRootWindow(display);
  // A refused grab arrives later as an X error, which GDK treats as fatal unless trapped. XSync
  // makes the server answer before the trap is read.
  gdk_x11_display_error_trap_push(gdk);
  for (unsigned lock : kLockMasks) XGrabKey(display, code, mods | lock, root, False, GrabModeAsync, GrabModeAsync);
  XSync(display, False);
  if (gdk_x11_display_error_trap_pop(gdk) != 0) {
    // Some of the four grabs may have succeeded, so all are released; ungrabbing a combination
    // this client doesn't hold has no effect.
    gdk_x11_display_error_trap_push(gdk);
    for (unsigned lock : kLockMasks) XUngrabKey(display, code, mods | lock, root);
    XSync(display, False);
    gdk_x11_display_error_trap_pop_ignored(gdk);
    return std::unexpected("another program already uses " + accelerator.canonical());
  }
  grabs_[accelerator.id()] = Grab{code, mods, accelerator};
  return {};
}

void Hotkeys::regrab() {
  Display* display = x_display();
  if (display == nullptr || grabs_.empty()) return;
  std::map<std::uint32_t, Grab> old;
  // grab() refuses ids already in grabs_ and inserts into it, so the map is emptied first and the
  // old entries are walked separately.
  old.swap(grabs_);
  GdkDisplay* gdk = gdk_display_get_default();
  const Window root = DefaultRootWindow(display);
  gdk_x11_display_error_trap_push(gdk);
  // All old grabs go before any new one is made: if two shortcuts swap key codes, releasing one
  // late would undo the other's new grab.
  for (const auto& [id, held] : old)
    for (unsigned lock : kLockMasks) XUngrabKey(display, held.keycode, held.modifiers | lock, root);
  XSync(display, False);
  gdk_x11_display_error_trap_pop_ignored(gdk);
  // A failure is printed and that shortcut stays out of grabs_; the others are still tried.
  for (const auto& [id, held] : old) {
    if (auto done = grab(held.accelerator); !done)
      std::fprintf(stderr, "grabbing %s again after a keyboard change: %s\n", held.accelerator.canonical().c_str(),
                   done.error().c_str());
  }
}

void Hotkeys::ungrab_all() {
  Display* display = x_display();
  if (display == nullptr) return;
  GdkDisplay* gdk = gdk_display_get_default();
  const Window root = DefaultRootWindow(display);
  gdk_x11_display_error_trap_push(gdk);
  for (const auto& [id, grab] : grabs_)
    for (unsigned lock : kLockMasks) XUngrabKey(display, grab.keycode, grab.modifiers | lock, root);
  XSync(display, False);
  gdk_x11_display_error_trap_pop_ignored(gdk);
  grabs_.clear();
}

bool Hotkeys::handle(int type, unsigned keycode, unsigned state, std::uint32_t time) {
  // Drops lock and button bits so that the state compares equal to the stored modifiers: Ctrl with
  // Num Lock on arrives as ControlMask | Mod2Mask and becomes ControlMask.
  const unsigned mods = state & ~kIgnored & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
  for (const auto& [id, grab] : grabs_) {
    if (grab.keycode != keycode || grab.modifiers != mods) continue;
    on_key_(id, type == KeyPress, time);
    // Returning straight after the callback means the loop never steps on through a map that the
    // callback may have changed.
    return true;
  }
  return false;
}

}  // namespace vesk::platform::gtk
