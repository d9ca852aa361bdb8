/*
 * Carries item writes along one path: Items::write takes the keys while key changes are held out,
 * write_rows locks the db mutex and runs the caller's step with an ItemWriter, and the changed ids
 * go to the windows once those locks are released. The writer collects the ids as rows are put,
 * and a failed step announces none of them. Row lookups and link operations take the same mutex
 * through with_db.
 */
#include "store/items.hpp"

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/db.hpp"
#include "core/keys.hpp"
#include "crypto/secret.hpp"
#include "store/item_view.hpp"
#include "store/items_state.hpp"
#include "util/mutex.hpp"

namespace vesk::store {

// The key is kept in the writer after the first fetch, so sealing several secrets in one write
// asks for it once. The span points into lockbox_key_ and must not outlive the writer.
Result<crypto::Bytes> ItemWriter::lockbox_key() {
  if (!lockbox_key_) {
    auto key = core::Keys::lockbox_key(app_);
    if (!key) return fail(key.error());
    lockbox_key_ = std::move(*key);
  }
  return lockbox_key_->span();
}

Key ItemWriter::shown_lockbox_key() {
  // Both lockbox getters share this field, so a key already taken serves the rest of the write.
  // While the lockbox is locked it stays empty and the next call asks again.
  if (!lockbox_key_) lockbox_key_ = core::Keys::lockbox_key_for_reading(app_);
  return key_span(lockbox_key_);
}

Result<std::optional<ItemRow>> ItemWriter::find_open(const std::string& id) {
  auto found = get_item_row(db_, id);
  if (!found) return fail(found.error());
  if (!*found) return std::optional<ItemRow>{};
  ItemRow& row = **found;
  // A secret is handed back still sealed, since the data key does not open it. Other kinds are
  // opened in place: row refers into found, so the returned value holds the clear payload.
  if (row.kind != "secret" && row.sealed) {
    if (!data_key_) return fail(AppError::app_locked());
    if (auto ok = open_item_payload(row, data_key_->span()); !ok) return fail(ok.error());
  }
  return found;
}

Result<std::vector<ItemRow>> ItemWriter::all() { return load_item_rows(db_); }

Status ItemWriter::put(ItemRow& row, RowWrite how) {
  if (data_key_) {
    // Sealing comes before the write, so that with a data key the clear payload never reaches the
    // table.
    if (auto ok = seal_item_payload(row, data_key_->span()); !ok) return ok;
  }
  if (auto ok = how == RowWrite::Insert ? insert_item_row(db_, row) : update_item_row(db_, row); !ok)
    return ok;
  // Only updates are recorded, so an inserted row is not announced.
  if (how == RowWrite::Update) updated_.push_back(row.id);
  if (data_key_) return open_item_payload(row, data_key_->span());
  return {};
}

Status ItemWriter::put_rewritten(ItemRow& row) {
  if (auto ok = put(row, RowWrite::Update); !ok) return ok;
  // put has just pushed this id last, so popping the back removes exactly it: [x] becomes [x, r],
  // then [x] again, with r in rewritten_.
  updated_.pop_back();
  rewritten_.push_back(row.id);
  return {};
}

Result<core::Transaction> ItemWriter::transaction() { return core::Transaction::begin(db_); }

namespace {

// Sent with no mutex held: nothing here waits on a window while holding state.
void announce(core::App& app, const Items::WriteOptions& options, const std::vector<std::string>& updated,
              const std::vector<std::string>& rewritten) {
  if (options.announce_from == nullptr) return;
  for (const auto& id : updated) emit_item_changed(app, *options.announce_from, id);
  for (const auto& id : rewritten) emit_item_changed_by_store(app, id);
}

}  // namespace

Status Items::write(core::App& app, const WriteOptions& options,
                    const std::function<Status(ItemWriter&)>& step) {
  // The lambda bounds the hold on key changes: it ends when the lambda returns, before announce
  // runs.
  auto written = [&]() -> Result<Written> {
    auto& state = *app.state();
    // No clear row may be written while at-rest encryption is on, nor a sealed one while it is
    // off; and no secret sealed under a lockbox key that a restore replaced meanwhile.
    const auto key_change = core::Keys::hold_key_changes_out(state);
    std::optional<util::SecureBytes> lockbox_key;
    if (options.lockbox_key) {
      auto key = core::Keys::lockbox_key(app);
      if (!key) return fail(key.error());
      lockbox_key = std::move(*key);
    }
    std::optional<util::SecureBytes> data_key;
    if (options.data_key) {
      auto key = core::Keys::data_key(app);
      if (!key) return fail(key.error());
      data_key = std::move(*key);
    }
    return write_rows(app, std::move(data_key), std::move(lockbox_key), step);
  }();
  if (!written) return fail(written.error());
  announce(app, options, written->updated, written->rewritten);
  return {};
}

Status Items::write_holding_key_change(core::App& app, Key data_key,
                                       const std::function<Status(ItemWriter&)>& step) {
  std::optional<util::SecureBytes> key;
  if (data_key) key.emplace(*data_key);
  // No lockbox key is handed over, so the writer fetches one only if the step asks. The returned
  // ids are dropped: no window is told of a re-seal.
  auto updated = write_rows(app, std::move(key), std::nullopt, step);
  if (!updated) return fail(updated.error());
  return {};
}

Result<Items::Written> Items::write_rows(core::App& app, std::optional<util::SecureBytes> data_key,
                                         std::optional<util::SecureBytes> lockbox_key,
                                         const std::function<Status(ItemWriter&)>& step) {
  ItemsState& items = part(*app.state());
  // Held until the step has returned, so no other user of the mutex can change a row between the
  // step's read and its write.
  util::MutexLock hold(items.db_mu);
  ItemWriter writer(app, items.db, std::move(data_key), std::move(lockbox_key));
  if (auto ok = step(writer); !ok) return fail(ok.error());
  return Written{std::move(writer.updated_), std::move(writer.rewritten_)};
}

ItemsState& Items::part(core::AppState& state) { return state.items(core::Pass<Items>{}); }

// The untemplated half of with_db, which lets the header leave ItemsState incomplete. The step
// returns nothing, so with_db carries a result out through an optional that its lambda fills.
void Items::run_with_db(core::AppState& state, const std::function<void(core::Db&)>& step) {
  ItemsState& items = part(state);
  util::MutexLock hold(items.db_mu);
  step(items.db);
}

Result<std::optional<ItemRow>> Items::find_row(core::AppState& state, const std::string& id) {
  return with_db(state, [&](core::Db& db) { return get_item_row(db, id); });
}

Result<std::vector<ItemRow>> Items::rows(core::AppState& state) {
  return with_db(state, [](core::Db& db) { return load_item_rows(db); });
}

Status Items::add_link(core::App& app, std::string a, std::string b) {
  // The time is read before the mutex is taken, so waiting for the database does not shift it.
  const auto now = app.now_ms();
  return with_db(*app.state(), [&](core::Db& db) { return link_add(db, std::move(a), std::move(b), now); });
}

Status Items::remove_link(core::App& app, std::string a, std::string b) {
  return with_db(*app.state(), [&](core::Db& db) { return link_remove(db, std::move(a), std::move(b)); });
}

Result<std::vector<Link>> Items::change_links(core::App& app, const std::string& a, const std::vector<std::string>& add,
                                              const std::vector<std::string>& remove) {
  const auto now = app.now_ms();
  return with_db(*app.state(), [&](core::Db& db) { return links_change(db, a, add, remove, now); });
}

Result<std::vector<Link>> Items::links(core::App& app) {
  return with_db(*app.state(), [](core::Db& db) { return links_list(db); });
}

}  // namespace vesk::store
