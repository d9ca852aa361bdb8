#pragma once
// Upkeep of the text indexes after rows were deleted.

#include "core/error.hpp"

namespace vesk::core {
class Db;
}

namespace vesk::store {

// Merges the item index's segments so deleted rows leave no words behind in its pages.
[[nodiscard]] Status optimize_item_index(core::Db& db);

}  // namespace vesk::store
