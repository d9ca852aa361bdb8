/*
 * Opens and closes the windows of sticky notes. Opening first looks for a window under the note's
 * label and shows it again; failing that, it reads the row, unseals it with the data key and
 * builds a window from the geometry in the item's data. Closing needs only the label, so both must
 * form it the same way.
 */
#include "app/quick_sticky.hpp"

#include <algorithm>

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/events.hpp"
#include "core/keys.hpp"
#include "core/windows.hpp"
#include "platform/shell.hpp"
#include "store/item_payload.hpp"
#include "store/item_row.hpp"
#include "store/items.hpp"
#include "util/json.hpp"

namespace vesk::app {
namespace {

// Compares bytes with fixed ranges, so the locale plays no part and the bytes of a UTF-8 é are
// refused. The empty check is needed because all_of is true for an empty range.
bool is_ascii_alnum(const std::string& id) {
  return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

}  // namespace

std::optional<double> json_number_field(const nlohmann::json& data, const char* key) {
  if (!data.is_object()) return std::nullopt;
  auto it = data.find(key);
  if (it == data.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

StickyGeometry sticky_geometry(const nlohmann::json& data) {
  StickyGeometry g;
  // The default stands in for a missing or non-numeric value only; a number out of range is moved
  // to the nearest bound. So w "wide" gives 320, while w 100 gives 200.
  g.width = std::clamp(json_number_field(data, "w").value_or(320.0), 200.0, 1400.0);
  g.height = std::clamp(json_number_field(data, "h").value_or(300.0), 140.0, 1400.0);
  if (data.is_object()) {
    auto on_top = data.find("onTop");
    if (on_top != data.end() && on_top->is_boolean()) g.on_top = on_top->get<bool>();
  }
  auto x = json_number_field(data, "x");
  auto y = json_number_field(data, "y");
  // Unlike the size, the position is not held to bounds: x -40.5 with y 9000 passes through
  // unchanged.
  if (x && y) {
    g.x = x;
    g.y = y;
  }
  return g;
}

Status sticky_open(core::App& app, const std::string& id) {
  if (!is_ascii_alnum(id)) return fail_message("That isn't a sticky note.");
  const std::string label = "sticky-" + id;
  // Comes before the row and the key are read, so an open note can be shown again even after its
  // item is gone.
  if (core::find_window(app, label)) {
    (void)app.shell().windows().show(label);
    (void)app.shell().windows().focus(label);
    core::emit_to(app, label, "vesk://sticky-open");
    return {};
  }
  auto& state = *app.state();
  auto found = store::Items::find_row(state, id);
  if (!found) return fail(found.error());
  if (!*found || (*found)->kind != "sticky" || (*found)->deleted_at != 0)
    return fail_message("That sticky note no longer exists.");
  auto data_key = core::Keys::data_key(app);
  if (!data_key) return fail(data_key.error());
  // Read as every item view reads it: a seal that does not open shows as "Unreadable item", whose
  // empty data gives every default.
  store::Item item = store::row_to_item(std::move(**found), store::key_span(*data_key), std::nullopt);
  const StickyGeometry g = sticky_geometry(item.data);
  // The window needs only the data, so the readable title and body are wiped as soon as the
  // geometry is taken.
  util::wipe_string(item.title);
  util::wipe_string(item.body);

  platform::WindowOptions o;
  o.label = label;
  o.title = "Sticky note";
  o.width = g.width;
  o.height = g.height;
  o.min_width = 200;
  o.min_height = 140;
  o.x = g.x;
  o.y = g.y;
  o.resizable = true;
  o.decorations = false;
  o.transparent = true;
  o.always_on_top = g.on_top;
  o.skip_taskbar = true;
  o.shadow = true;
  o.focus = true;
  if (auto made = app.shell().windows().create_window(o); !made) return fail_message("Couldn't open the note: " + made.error());
  // Set by label, so the window has to exist first. The result is ignored: the note opens even if
  // the protection could not be applied.
  const bool protect = core::Keys::lock_config(state).content_protection;
  (void)app.shell().windows().set_content_protection(label, protect);
  return {};
}

void sticky_close(core::App& app, const std::string& id) {
  const std::string label = "sticky-" + id;
  // An id with no open window, whatever its form, is simply passed over.
  if (core::find_window(app, label)) (void)app.shell().windows().close(label);
}

}  // namespace vesk::app
