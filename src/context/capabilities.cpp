/*
 * Decides which framework commands a window's page may call, from two fixed grants: one for the
 * main and quick windows, one for the sticky windows. Each grant pairs window patterns with
 * "group|command" keys built by keys() and collected by append(). capability_allows searches the
 * grants and refuses whatever none of them lists, so a new command stays blocked until its key is
 * added here.
 */
#include "context/capabilities.hpp"

#include <algorithm>

namespace vesk::context {
namespace {

// Prefixes each name with its group, so "menu" with "new" and "popup" gives "menu|new" and
// "menu|popup". The spelling must equal the key that callers ask for, as the lookup compares whole
// strings.
std::vector<std::string> keys(std::string_view group, std::initializer_list<std::string_view> names) {
  std::vector<std::string> out;
  for (auto n : names) out.push_back(std::string(group) + "|" + std::string(n));
  return out;
}

void append(std::vector<std::string>& to, std::vector<std::string> more) {
  to.insert(to.end(), more.begin(), more.end());
}

CapabilityGrant page_grant() {
  CapabilityGrant g;
  // Both are exact labels without a "*", so a window labelled "main-2" gets nothing from this
  // grant.
  g.windows = {"main", "quick"};
  auto& c = g.commands;
  append(c, keys("app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
                         "supports_multiple_windows", "version", "app_version"}));
  append(c, keys("dialog", {"message", "open", "save"}));
  append(c, keys("event", {"emit", "emit_to", "listen", "unlisten"}));
  append(c, keys("image", {"from_bytes", "from_path", "new", "rgba", "size"}));
  append(c, keys("menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
                          "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
                          "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
                          "set_checked", "set_enabled", "set_icon", "set_text", "text"}));
  append(c, keys("path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                          "resolve_directory"}));
  append(c, keys("process", {"exit", "restart"}));
  append(c, keys("resources", {"close"}));
  append(c, keys("tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                          "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
                          "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}));
  append(c, keys("updater", {"check", "download", "download_and_install", "install"}));
  append(c, keys("webview", {"get_all_webviews", "internal_toggle_devtools", "set_webview_zoom", "webview_position",
                             "webview_size"}));
  // set_always_on_top is left out here and appears only in the sticky grant, so these windows are
  // refused it.
  append(c, keys("window", {"activity_name", "available_monitors", "close", "current_monitor", "cursor_position",
                            "get_all_windows", "hide", "inner_position", "inner_size", "internal_toggle_maximize",
                            "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
                            "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
                            "is_resizable", "is_visible", "minimize", "monitor_from_point", "outer_position",
                            "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "set_decorations",
                            "set_effects", "set_focus", "show", "start_dragging", "theme", "title",
                            "toggle_maximize"}));
  return g;
}

// Exactly what the floating sticky view calls.
CapabilityGrant sticky_grant() {
  CapabilityGrant g;
  // Covers labels that continue after the dash, such as "sticky-1".
  g.windows = {"sticky-*"};
  append(g.commands, keys("event", {"listen", "unlisten"}));
  append(g.commands, keys("window", {"scale_factor", "outer_position", "inner_size", "close", "start_dragging",
                                     "internal_toggle_maximize", "set_decorations", "set_effects",
                                     "set_always_on_top"}));
  append(g.commands, keys("webview", {"set_webview_zoom"}));
  return g;
}

bool matches(std::string_view pattern, std::string_view label) {
  if (pattern.ends_with("*")) {
    const auto prefix = pattern.substr(0, pattern.size() - 1);
    // The strict size test demands at least one character after the prefix. For "sticky-*" the
    // prefix has 7 characters: "sticky-1" has 8 and matches, while "sticky-" has 7 and doesn't. A
    // "*" anywhere but at the end is compared literally.
    return label.size() > prefix.size() && label.starts_with(prefix);
  }
  return pattern == label;
}

}  // namespace

const std::vector<CapabilityGrant>& capability_grants() {
  // Built on the first call and shared afterwards; C++ makes this initialization safe when several
  // threads arrive together. The returned reference stays valid because the vector is static.
  static const std::vector<CapabilityGrant> grants{page_grant(), sticky_grant()};
  return grants;
}

bool capability_allows(std::string_view label, std::string_view command_key) {
  for (const auto& grant : capability_grants()) {
    const bool window_ok =
        std::any_of(grant.windows.begin(), grant.windows.end(), [&](const auto& p) { return matches(p, label); });
    // Window and command must match within the same grant. For "main" and
    // "window|set_always_on_top", the page grant fits the window but lacks the command, and the
    // sticky grant has the command but not the window, so the answer is false. Command keys have
    // no wildcard; a "*" in one would be an ordinary character.
    if (window_ok && std::find(grant.commands.begin(), grant.commands.end(), command_key) != grant.commands.end())
      return true;
  }
  return false;
}

}  // namespace vesk::context
