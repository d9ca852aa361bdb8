/*
 * Moves items in and out of the bin, announces item changes as events, and builds the view of one
 * item. The bin change and its index upkeep share one transaction, while sending events is left to
 * separate functions. For a view, the row is looked up first and the keys are fetched after it, so
 * an unknown id is reported as gone before any key is asked for.
 */
#include "store/item_view.hpp"

#include "core/app.hpp"
#include "core/db.hpp"
#include "core/events.hpp"
#include "core/keys.hpp"
#include "crypto/secret.hpp"
#include "store/item_payload.hpp"
#include "store/item_row.hpp"
#include "store/items.hpp"
#include "util/json.hpp"

namespace vesk::store {

Result<bool> set_item_deleted_at(core::Db& db, const std::string& id, std::int64_t value) {
  auto tx = core::Transaction::begin(db);
  if (!tx) return fail(tx.error());
  // A binned row leaves the index's view, so its entry goes first, read from the row as it was.
  if (auto ok = unindex_item(db, id); !ok) return fail(ok.error());
  auto stmt = db.prepare_cached("UPDATE items SET deleted_at = ?2 WHERE id = ?1");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, id).bind(2, value);
  if (auto ok = stmt->run(); !ok) return fail(ok.error());
  // No row has this id. Returning without a commit gives up the transaction.
  if (db.changes() != 1) return false;
  // Serves both directions, since a row that is now binned gets no entry.
  if (auto ok = index_item(db, id); !ok) return fail(ok.error());
  if (auto ok = tx->commit(); !ok) return fail(ok.error());
  return true;
}

void emit_item_changed(core::App& app, const std::string& from, const std::string& id) {
  util::OrderedJson payload = util::OrderedJson::object();
  payload["id"] = id;
  payload["from"] = from;
  core::emit_all(app, "vesk://item-changed", util::dump_json(payload));
}

void emit_item_changed_by_store(core::App& app, const std::string& id) {
  util::OrderedJson payload = util::OrderedJson::object();
  payload["id"] = id;
  payload["from"] = nullptr;
  core::emit_all(app, "vesk://item-changed", util::dump_json(payload));
}

Result<ViewKeys> view_keys(core::App& app) {
  ViewKeys keys;
  keys.lockbox = core::Keys::lockbox_key_for_reading(app);
  auto data = core::Keys::data_key(app);
  if (!data) return fail(data.error());  // the lockbox copy wipes itself here
  keys.data = std::move(*data);
  return keys;
}

Result<Item> Items::get(core::App& app, const std::string& id) {
  auto row = find_row(*app.state(), id);
  if (!row) return fail(row.error());
  if (!*row) return fail_message("That item no longer exists.");
  auto keys = view_keys(app);
  if (!keys) return fail(keys.error());
  // The spans point into `keys`, which must therefore live until this call returns.
  return row_to_item(std::move(**row), key_span(keys->data), key_span(keys->lockbox));
}

}  // namespace vesk::store
