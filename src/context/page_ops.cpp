/*
 * Maps each operation name to the capability keys it needs and decides whether a window may run
 * it. op_refusal looks the name up through find_page_op, then asks capability_allows about the
 * keys for the window's label; the first key that isn't held ends the check and is named in the
 * refusal.
 */
#include "context/page_ops.hpp"

#include "context/capabilities.hpp"

namespace vesk::context {

const std::vector<PageOp>& page_ops() {
  // Built on the first call and const from then on, so the pointers find_page_op returns into it
  // stay valid between calls.
  static const std::vector<PageOp> ops{
      {"window_show", {"window|show", "window|set_focus"}},
      {"window_hide", {"window|hide"}},
      {"window_minimize", {"window|minimize"}},
      {"window_toggle_maximize", {"window|internal_toggle_maximize"}},
      {"window_close", {"window|close"}},
      {"window_is_maximized", {"window|is_maximized"}},
      {"window_start_dragging", {"window|start_dragging"}},
      {"window_geometry", {"window|scale_factor", "window|outer_position", "window|inner_size"}},
      {"window_set_always_on_top", {"window|set_always_on_top"}},
      {"window_set_decorations", {"window|set_decorations"}},
      {"window_set_effects", {"window|set_effects"}},
      {"webview_set_zoom", {"webview|set_webview_zoom"}},
      {"dialog_open", {"dialog|open"}},
      {"dialog_save", {"dialog|save"}},
      {"update_check", {"updater|check"}},
      {"update_install", {"updater|download_and_install"}},
      {"app_restart", {"process|restart"}},
  };
  return ops;
}

const PageOp* find_page_op(std::string_view name) {
  for (const auto& op : page_ops())
    if (op.name == name) return &op;
  return nullptr;
}

std::optional<std::string> op_refusal(std::string_view label, std::string_view name) {
  const PageOp* op = find_page_op(name);
  if (op == nullptr) return "Unknown framework operation " + std::string(name) + ".";
  // One missing key is enough: window_geometry needs three, and a label lacking only
  // window|inner_size is still refused.
  for (auto key : op->needs)
    if (!capability_allows(label, key))
      return std::string(name) + " isn't allowed in the window " + std::string(label) + " (it needs " + std::string(key) + ").";
  return std::nullopt;
}

}  // namespace vesk::context
