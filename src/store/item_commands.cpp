/*
 * Creates, changes and deletes items. Creating and updating fill an ItemRow inside the callback
 * given to write(), store it through the ItemWriter, and only then move the row into the reply. A
 * secret's title, data and tags go into its sealed part, while other kinds keep them in clear
 * columns, and both operations branch on that. An update that changes the title also rewrites the
 * links to it in the same transaction. Removal sets a deletion time on the row, then closes the
 * item's sticky window and announces the change.
 */
#include "store/item_commands.hpp"

#include <algorithm>

#include "core/app.hpp"
#include "core/db.hpp"
#include "core/windows.hpp"
#include "crypto/secret.hpp"
#include "store/item_payload.hpp"
#include "store/item_row.hpp"
#include "store/item_view.hpp"
#include "store/items.hpp"
#include "store/rename_links.hpp"
#include "store/tags.hpp"
#include "util/json.hpp"
#include "util/random.hpp"
#include "util/unicode.hpp"

namespace vesk::store {
namespace {

using util::Json;

bool known_kind(const std::string& kind) {
  return std::any_of(std::begin(kItemKinds), std::end(kItemKinds), [&](const char* k) { return kind == k; });
}

// A secret's title, data or tags change under the lockbox key; a patch of flags alone only needs
// a key copy for showing the reply. A new title leaves the old one in `old_title`.
Status patch_secret(ItemWriter& rows, ItemRow& row, const ItemInput& patch,
                    std::optional<std::string>& old_title) {
  if (!patch.title && !patch.tags && !patch.data) return {};
  auto key = rows.lockbox_key();
  if (!key) return fail(key.error());
  auto secret = crypto::open_secret(*key, row.id, row.sealed);
  if (!secret) return fail(secret.error());
  // Tags found only in the clear column are taken over here, so that they are sealed below before
  // that column is emptied.
  if (secret->tags.empty()) secret->tags = parse_tags_text(row.tags);
  if (patch.title) {
    old_title = std::move(secret->title);
    secret->title = util::trim(*patch.title);
  }
  if (patch.data) secret->data = merge_item_data(std::move(secret->data), *patch.data);
  if (patch.tags) secret->tags = normalize_tags(*patch.tags);
  // The row gets the new sealed part only after sealing has succeeded; an error before that leaves
  // `row` as it was read.
  auto sealed = crypto::seal_secret(*key, row.id, *secret);
  if (!sealed) return fail(sealed.error());
  row.sealed = std::move(*sealed);
  // The tags are inside the sealed part now, and the clear column must not keep a readable copy.
  row.tags = "[]";
  return {};
}

// The new title and every link carried over to it are one write: all stored, or none.
Status rename_with_links(ItemWriter& rows, ItemRow& row, std::string& old_title, const std::string& title) {
  auto tx = rows.transaction();
  if (!tx) return fail(tx.error());
  auto relinked = relink_for_rename(rows, row, old_title, title);
  // Relinking is the last use of the old title, so it is wiped before the result is checked, which
  // covers the failing path too.
  util::wipe_string(old_title);
  if (!relinked) return fail(relinked.error());
  if (auto ok = rows.put(row, RowWrite::Update); !ok) return ok;
  for (auto& other : *relinked)
    if (auto ok = rows.put_rewritten(other); !ok) return ok;
  return tx->commit();
}

// The patch's title is copied and not moved, because update() still compares it with the old one
// and passes it on for the links.
void patch_clear_row(ItemRow& row, ItemInput& patch) {
  if (patch.tags) row.tags = tags_to_text(normalize_tags(*patch.tags));
  if (patch.title) row.title = util::trim(*patch.title);
  if (patch.body) {
    // Moved, as a note's body may be many MB; the move hands the old body to the patch's string.
    row.body = std::move(*patch.body);
    // Frees the old body now; it would otherwise stay in memory with the patch through the write
    // and the reply.
    patch.body.reset();
  }
  if (patch.data) row.data = util::dump_json(merge_item_data(parse_data_text(row.data), *patch.data));
}

}  // namespace

// Merges the top level only: {"a":1,"b":{"x":1}} patched with {"b":{"y":2}} gives
// {"a":1,"b":{"y":2}}. A null in the patch is stored as null and does not remove the key. A patch
// that is no object changes nothing, and stored data that is no object is replaced whole.
Json merge_item_data(Json stored, const Json& patch) {
  if (!patch.is_object()) return stored;
  if (!stored.is_object()) return patch;
  for (const auto& [key, value] : patch.items()) stored[key] = value;
  return stored;
}

Result<Item> Items::create(core::App& app, ItemInput input) {
  const std::string kind = input.kind.value_or("note");
  if (!known_kind(kind)) return fail_message("Unknown kind: " + kind);
  const std::int64_t now = app.now_ms();
  const auto tags = normalize_tags(input.tags.value_or(std::vector<std::string>{}));

  ItemRow row;
  row.id = util::new_id();
  row.kind = kind;
  row.title = util::trim(input.title.value_or(""));
  row.body = std::move(input.body).value_or("");
  row.pinned = input.pinned.value_or(false);
  row.archived = input.archived.value_or(false);
  row.created_at = now;
  row.updated_at = now;
  Json data = input.data ? std::move(*input.data) : Json::object();

  Item reply;
  // The lockbox key is requested only for a secret, so other kinds do not depend on it.
  auto written = write(app, {.lockbox_key = kind == "secret"}, [&](ItemWriter& rows) -> Status {
    if (kind == "secret") {
      auto key = rows.lockbox_key();
      if (!key) return fail(key.error());
      crypto::Secret secret(std::move(row.title), std::move(data), tags);
      // A moved-from string has no guaranteed content; clearing it makes sure the clear title
      // column is stored empty.
      row.title.clear();
      row.body.clear();  // a secret keeps no body
      auto sealed = crypto::seal_secret(*key, row.id, secret);
      if (!sealed) return fail(sealed.error());
      row.sealed = std::move(*sealed);
    } else {
      row.data = util::dump_json(data);
      row.tags = tags_to_text(tags);
    }
    if (auto ok = rows.put(row, RowWrite::Insert); !ok) return ok;
    const Key shown = kind == "secret" ? rows.shown_lockbox_key() : std::nullopt;
    // Moves the row away, so it has to come after the put.
    reply = clear_row_to_item(std::move(row), shown);
    return {};
  });
  if (!written) return fail(written.error());
  return reply;
}

Result<Item> Items::update(core::App& app, const std::string& window, const std::string& id,
                           ItemInput patch) {
  Item reply;
  auto written = write(app, {.announce_from = &window}, [&](ItemWriter& rows) -> Status {
    auto found = rows.find_open(id);
    if (!found) return fail(found.error());
    // The outer result carries a database or key error, the inner one is empty when no such item
    // was found.
    if (!*found) return fail_message("That item no longer exists.");
    ItemRow row = std::move(**found);
    // The flags are clear columns for secrets too, so they are set before the kinds part ways.
    if (patch.pinned) row.pinned = *patch.pinned;
    if (patch.archived) row.archived = *patch.archived;
    std::optional<std::string> old_title;
    if (row.kind == "secret") {
      if (auto ok = patch_secret(rows, row, patch, old_title); !ok) return ok;
    } else {
      if (patch.title) old_title = row.title;
      patch_clear_row(row, patch);
    }
    row.updated_at = app.now_ms();
    // `old_title` is set only when the patch has a title, which makes reading *patch.title valid
    // here. Both are trimmed first: going from "Plan" to " Plan " is no rename and takes the plain
    // put, with no search for links.
    if (old_title && util::trim(*old_title) != util::trim(*patch.title)) {
      if (auto ok = rename_with_links(rows, row, *old_title, *patch.title); !ok) return ok;
    } else if (auto ok = rows.put(row, RowWrite::Update); !ok) {
      return ok;
    }
    // After a rename this was wiped already; the call is for a title that was patched but stayed
    // the same.
    if (old_title) util::wipe_string(*old_title);
    const Key shown = row.kind == "secret" ? rows.shown_lockbox_key() : std::nullopt;
    reply = clear_row_to_item(std::move(row), shown);
    return {};
  });
  if (!written) return fail(written.error());
  return reply;
}

Status Items::remove(core::App& app, const std::string& window, const std::string& id) {
  auto changed = with_db(*app.state(), [&](core::Db& db) { return set_item_deleted_at(db, id, app.now_ms()); });
  if (!changed) return fail(changed.error());
  // False means that no row was marked, and then no window is closed and no change announced.
  if (!*changed) return fail_message("That item no longer exists.");
  core::close_sticky_window(app, id);
  emit_item_changed(app, window, id);
  return {};
}

}  // namespace vesk::store
