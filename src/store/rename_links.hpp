#pragma once
// A rename carries the item's links with it: every wiki link that named the item by its old title
// is written with the new one, in every item's body and canvas cards, in the same transaction as
// the title. Called from the item update with the db mutex held.

#include <string>
#include <vector>

#include "core/error.hpp"
#include "store/item_row.hpp"

namespace vesk::store {

class ItemWriter;

// The rows other than `renamed` whose texts now name it by `new_title` (opened, ready to be put
// with their updated_at kept), after `renamed`'s own texts were changed in place the same way.
// A link found by `old_title` keeps its kind word and label; a kind word is added where another
// kind holds the new title, and another item's links that the new title would take over get their
// item's kind word, so no link moves to another item. Nothing is changed for a binned item.
//
// Fails, changing no row, with "A linked item needs a title." (blank), "A linked item's title
// can't hold [, ], |, a backtick or a line break.", "That title is too long for the links to this
// item.", or "Another {kind} is already called “{title}”." when links would move between two items
// of one kind; with "Vesk is locked." or the seal's errors for a row it cannot open.
[[nodiscard]] Result<std::vector<ItemRow>> relink_for_rename(ItemWriter& rows, ItemRow& renamed,
                                                             const std::string& old_title,
                                                             const std::string& new_title);

}  // namespace vesk::store
