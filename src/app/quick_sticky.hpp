#pragma once
// The sticky-note windows, one per open sticky item, labelled "sticky-" + the item id.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/error.hpp"

namespace vesk::core {
class App;
}

namespace vesk::app {

// The key's value as a 64-bit float when `data` is an object and the key holds a number.
std::optional<double> json_number_field(const nlohmann::json& data, const char* key);

// A sticky note's window as its data asks: w (default 320, held to 200..1400), h (300, 140..1400),
// onTop (true unless a boolean says otherwise), and x, y only when both are numbers.
struct StickyGeometry {
  double width = 320;
  double height = 300;
  bool on_top = true;
  std::optional<double> x;
  std::optional<double> y;
};
StickyGeometry sticky_geometry(const nlohmann::json& data);

// Shows and focuses an open window (sending it "vesk://sticky-open"), or creates it from the
// item. Fails with "That isn't a sticky note." (an id not made of ASCII letters and digits),
// "That sticky note no longer exists." (no row, another kind, or binned), a database error,
// "Vesk is locked." (at-rest encryption on while locked) or "Couldn't open the note: " and the
// cause. Main thread; the db and security mutexes are each taken alone, never while a window is
// built.
[[nodiscard]] Status sticky_open(core::App& app, const std::string& id);

// Closes the note's window when it is open; no check of the id.
void sticky_close(core::App& app, const std::string& id);

}  // namespace vesk::app
