#pragma once
// Creating, changing and binning items.

#include <string>

#include <nlohmann/json.hpp>

#include "core/error.hpp"
#include "store/item.hpp"

namespace vesk::core {
class App;
}

namespace vesk::store {

// Object into object sets each top-level key of the patch (null included); an object patch over
// anything else replaces it; a patch that is not an object changes nothing.
nlohmann::json merge_item_data(nlohmann::json stored, const nlohmann::json& patch);

// The new item; sends no event. Fails with "Unknown kind: {}", "The lockbox is locked." (a secret
// while the lockbox is locked), "Vesk is locked.", sealing errors or a database error; nothing is
// stored unless the insert ran. Holds AppState::key_change shared from the lockbox and data keys to
// the insert.
[[nodiscard]] Result<Item> item_create(core::App& app, ItemInput input);

// The changed item; sends "vesk://item-changed" from `window`. The kind never changes and
// updated_at always moves. Fails with "That item no longer exists.", "Vesk is locked.", "The
// lockbox is locked." (a secret's title, data or tags while locked), the seal's errors or a
// database error, and then writes nothing. Holds the db mutex from the read to the write.
[[nodiscard]] Result<Item> item_update(core::App& app, const std::string& window, const std::string& id,
                                       ItemInput patch);

// Moves the item into the bin (again: a later bin time), closes its sticky window if one is open
// and sends "vesk://item-changed". Fails with "That item no longer exists." or a database error.
[[nodiscard]] Status item_delete(core::App& app, const std::string& window, const std::string& id);

}  // namespace vesk::store
