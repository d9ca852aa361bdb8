#pragma once
// What the item commands share besides their owner (`Items::create`, `update`, `remove` in
// store/items.hpp).

#include <nlohmann/json.hpp>

namespace vesk::store {

// Object into object sets each top-level key of the patch (null included); an object patch over
// anything else replaces it; a patch that is not an object changes nothing.
nlohmann::json merge_item_data(nlohmann::json stored, const nlohmann::json& patch);

}  // namespace vesk::store
