// The item lists and the recycle bin. A row is in the bin exactly when deleted_at > 0.

#include "core/app.hpp"
#include "core/db.hpp"
#include "store/first_list.hpp"
#include "store/item_list_json.hpp"
#include "store/item_payload.hpp"
#include "store/item_row.hpp"
#include "store/item_view.hpp"
#include "store/items.hpp"
#include "store/maintenance.hpp"

namespace vesk::store {

// The keys are fetched before the database is entered, so a refusal from `view_keys` leaves
// `read_from` untouched. After that it is filled ahead of the read and stays filled even if the
// list then fails, so it describes a list only when the result is a success.
Result<util::TextPieces> Items::list_json(core::App& app, bool in_bin, ListStamp* read_from) {
  auto keys = view_keys(app);
  if (!keys) return fail(keys.error());
  if (read_from != nullptr) {
    read_from->data_key = keys->data.has_value();
    read_from->lockbox_key = keys->lockbox.has_value();
  }
  return with_db(*app.state(), [&](core::Db& db) {
    if (read_from != nullptr) stamp_database(db, *read_from);
    return list_items_json(db, in_bin, key_span(keys->data), key_span(keys->lockbox));
  });
}

Result<Item> Items::restore_from_bin(core::App& app, const std::string& window, const std::string& id) {
  auto changed = with_db(*app.state(), [&](core::Db& db) { return set_item_deleted_at(db, id, 0); });
  if (!changed) return fail(changed.error());
  if (!*changed) return fail_message("That item no longer exists.");
  // Sent once `with_db` has returned with the change made, so an error from the `get` below
  // reaches a caller whose item is already out of the bin.
  emit_item_changed(app, window, id);
  return get(app, id);
}

Status Items::purge(core::App& app, const std::string& id) {
  return with_db(*app.state(), [&](core::Db& db) -> Status {
    auto row = get_item_row(db, id);
    if (!row) return fail(row.error());
    // The empty row is tested first because the right side dereferences it. Both refusals come
    // before the first write.
    if (!*row || (*row)->deleted_at <= 0) return fail_message("That item isn't in the bin.");
    // Unindexed while the row still holds the entry's key.
    if (auto ok = unindex_item(db, id); !ok) return ok;
    auto stmt = db.prepare_cached("DELETE FROM items WHERE id = ?1");
    if (!stmt) return fail(stmt.error());
    stmt->bind(1, id);
    if (auto ok = stmt->run(); !ok) return ok;
    // The index keeps a deleted row's words in its pages until its segments are merged.
    return optimize_item_index(db);
  });
}

Result<std::uint64_t> Items::empty_bin(core::App& app) {
  return with_db(*app.state(), [](core::Db& db) -> Result<std::uint64_t> {
    auto stmt = db.prepare_cached("DELETE FROM items WHERE deleted_at > 0");
    if (!stmt) return fail(stmt.error());
    if (auto ok = stmt->run(); !ok) return fail(ok.error());
    // Read before the index cleanup, whose own statements could replace SQLite's count of the rows
    // last changed.
    const auto deleted = static_cast<std::uint64_t>(db.changes());
    if (auto ok = purge_orphan_fts_rows(db); !ok) return fail(ok.error());
    // With nothing deleted there are no fresh leftovers to merge away, so emptying an empty bin
    // skips that work.
    if (deleted > 0) {
      if (auto ok = optimize_item_index(db); !ok) return fail(ok.error());
    }
    return deleted;
  });
}

}  // namespace vesk::store
