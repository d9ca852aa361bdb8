#pragma once
// The item lists and the recycle bin. A row is in the bin exactly when deleted_at > 0.

#include <cstdint>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "store/item.hpp"

namespace vesk::core {
class App;
}

namespace vesk::store {

struct ListStamp;

// Live items (in_bin false) or binned ones, newest edit first. One row that cannot be read shows
// as "Locked item" or "Unreadable item", never failing the list. Fails with "Vesk is locked." while
// at-rest encryption is on and the app is locked, or a database error. `read_from`, when given,
// gets what the list was read from.
[[nodiscard]] Result<std::vector<Item>> list_items(core::App& app, bool in_bin, ListStamp* read_from = nullptr);

// Takes the item out of the bin (a live one stays live), sends "vesk://item-changed" and returns
// it as item_get shows it. Fails with "That item no longer exists." before any change.
[[nodiscard]] Result<Item> bin_restore(core::App& app, const std::string& window, const std::string& id);

// Deletes one binned item for good, with its links and its words in the text index. Fails with
// "That item isn't in the bin." for a live or unknown id, changing nothing.
[[nodiscard]] Status bin_purge(core::App& app, const std::string& id);

// Deletes every binned item for good; returns how many.
[[nodiscard]] Result<std::uint64_t> bin_empty(core::App& app);

}  // namespace vesk::store
