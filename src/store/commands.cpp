/*
 * Binds the item, bin, link and database info commands to handlers that read their arguments, call
 * Items and turn the result into a reply. register_store_commands is the way in and adds the item
 * and bin commands through a helper. A handler answers with the first argument that can't be read,
 * before Items is called. Items go out as JSON, lists as text pieces, and commands with nothing to
 * return as a unit reply.
 */
#include "store/commands.hpp"

#include <cstdlib>

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/args.hpp"
#include "core/command.hpp"
#include "core/reply.hpp"
#include "store/items.hpp"
#include "store/links.hpp"

namespace vesk::store {

using core::Call;
using core::reply_error;

namespace {

// Takes the list by rvalue so that its pieces can be moved into the reply.
core::Reply list_reply(Result<util::TextPieces>&& list) {
  if (!list) return reply_error(list.error());
  return core::reply_pieces(std::move(*list));
}
std::string item_json(const Item& item) { return serialize_item(item); }

void register_item_commands(core::CommandTable& t) {
  t.bind("item_create", [](const Call& c) {
    auto input = core::take_arg<ItemInput>(c, "input", read_item_input);
    if (!input) return reply_error(input.error());
    // The input has been taken out of the call by now. Arguments must be read before this point.
    c.drop_args();
    // A folder typed as ~/code/app names the user's own folder; stored as typed it is never found.
    expand_project_home(*input, std::getenv("HOME"));
    return core::reply_with(Items::create(c.app, std::move(*input)), item_json);
  });
  t.bind("item_get", [](const Call& c) {
    auto id = core::arg_string(c, "id");
    if (!id) return reply_error(id.error());
    return core::reply_with(Items::get(c.app, *id), item_json);
  });
  t.bind("item_update", [](const Call& c) {
    auto id = core::arg_string(c, "id");
    if (!id) return reply_error(id.error());
    auto patch = core::take_arg<ItemInput>(c, "patch", read_item_input);
    if (!patch) return reply_error(patch.error());
    // Has to follow the reading of both id and patch.
    c.drop_args();
    return core::reply_with(Items::update(c.app, c.window, *id, std::move(*patch)), item_json);
  });
  t.bind("item_delete", [](const Call& c) {
    auto id = core::arg_string(c, "id");
    if (!id) return reply_error(id.error());
    return core::reply_unit(Items::remove(c.app, c.window, *id));
  });
  t.bind("items_list", [](const Call& c) {
    // When a first list is ready it is moved straight into the reply; otherwise the list is built
    // now. The flag passed to list_json chooses between live items (false) and the bin (true).
    if (auto warm = Items::take_first_list(c.app)) return core::reply_pieces(std::move(*warm));
    return list_reply(Items::list_json(c.app, false));
  });
  t.bind("bin_list", [](const Call& c) { return list_reply(Items::list_json(c.app, true)); });
  t.bind("bin_restore", [](const Call& c) {
    auto id = core::arg_string(c, "id");
    if (!id) return reply_error(id.error());
    return core::reply_with(Items::restore_from_bin(c.app, c.window, *id), item_json);
  });
  t.bind("bin_purge", [](const Call& c) {
    auto id = core::arg_string(c, "id");
    if (!id) return reply_error(id.error());
    return core::reply_unit(Items::purge(c.app, *id));
  });
  t.bind("bin_empty", [](const Call& c) {
    // The digits of the number are valid JSON as they stand.
    return core::reply_with(Items::empty_bin(c.app), [](std::uint64_t n) { return std::to_string(n); });
  });
}

}  // namespace

// Counts additions and removals together: 15,000 and 5,000 pass, one more is refused.
constexpr std::size_t kMaxLinkChanges = 20'000;

void register_store_commands(core::CommandTable& t) {
  register_item_commands(t);
  t.bind("link_add", [](const Call& c) {
    auto a = core::arg_string(c, "a");
    if (!a) return reply_error(a.error());
    // With `add` and `remove` lists instead of `b`, one save's link changes go in together.
    auto add = core::opt_arg<std::vector<std::string>>(c, "add", core::read_strings);
    if (!add) return reply_error(add.error());
    auto remove = core::opt_arg<std::vector<std::string>>(c, "remove", core::read_strings);
    if (!remove) return reply_error(remove.error());
    // Being present is what counts, not having entries: an empty `add` list still takes this
    // branch, and `b` is then not read.
    if (add->has_value() || remove->has_value()) {
      // The conditional makes a temporary vector, a copy or an empty one, and binding it to the
      // reference keeps it alive to the end of the block.
      const auto& adds = add->has_value() ? **add : std::vector<std::string>{};
      const auto& removes = remove->has_value() ? **remove : std::vector<std::string>{};
      if (adds.size() + removes.size() > kMaxLinkChanges)
        return reply_error(error_message("One save can change at most 20,000 links."));
      // Answers with links as JSON, while the single-link form below returns a unit reply.
      return core::reply_with(Items::change_links(c.app, *a, adds, removes), links_to_json);
    }
    auto b = core::arg_string(c, "b");
    if (!b) return reply_error(b.error());
    // Equal ids are refused before the database is touched.
    if (*a == *b) return reply_error(error_message("An item can't link to itself."));
    return core::reply_unit(Items::add_link(c.app, std::move(*a), std::move(*b)));
  });
  t.bind("link_remove", [](const Call& c) {
    auto a = core::arg_string(c, "a");
    if (!a) return reply_error(a.error());
    auto b = core::arg_string(c, "b");
    if (!b) return reply_error(b.error());
    return core::reply_unit(Items::remove_link(c.app, std::move(*a), std::move(*b)));
  });
  t.bind("links_list", [](const Call& c) { return core::reply_with(Items::links(c.app), links_to_json); });
  // Works from the database file's path alone, without going through Items.
  t.bind("db_info", [](const Call& c) { return core::reply_json(db_info_json(c.app.state()->db_path)); });
}

}  // namespace vesk::store
