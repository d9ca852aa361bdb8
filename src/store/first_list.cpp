#include "store/first_list.hpp"

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/db.hpp"
#include "store/item.hpp"
#include "store/item_view.hpp"
#include "store/items.hpp"
#include "store/items_state.hpp"
#include "util/free_memory.hpp"

namespace vesk::store {

void stamp_database(core::Db& db, ListStamp& stamp) {
  stamp.serial = db.serial();
  stamp.changes = db.total_changes();
  stamp.others = -1;  // unknown: never equal to a stamp that read it
  if (auto stmt = db.prepare_cached("PRAGMA data_version"); stmt) {
    if (auto row = stmt->step(); row && *row)
      if (auto version = stmt->integer(0)) stamp.others = *version;
  }
}

namespace {

// The stamp as things are now; nothing when the list cannot be read (the app locked with at-rest
// encryption on, a database error).
std::optional<ListStamp> current_list_stamp(core::App& app) {
  ListStamp now;
  Items::with_db(*app.state(), [&](core::Db& db) { stamp_database(db, now); });
  if (now.others < 0) return std::nullopt;
  auto keys = view_keys(app);
  if (!keys) return std::nullopt;
  now.data_key = keys->data.has_value();
  now.lockbox_key = keys->lockbox.has_value();
  return now;
}

}  // namespace

void Items::warm_first_list(core::App& app, std::chrono::milliseconds keep) {
  FirstList& first = part(*app.state()).first_list;
  if (!first.begin()) return;
  ListStamp stamp;
  std::optional<util::TextPieces> text;
  {
    // The items go before the wait: only their text waits for the page.
    auto list = list_json(app, false, &stamp);
    if (list && stamp.others >= 0) text = std::move(*list);
  }
  // The read left the page cache full of rows that the start reads no more.
  with_db(*app.state(), [](core::Db& db) { db.release_cache(); });
  first.finish(std::move(text), stamp);
  first.drop_after(keep);
  // Taken or dropped: the list's rows, items and text are all freed by now.
  util::give_back_free_memory();
}

std::optional<util::TextPieces> Items::take_first_list(core::App& app) {
  auto warm = part(*app.state()).first_list.take();
  if (!warm) return std::nullopt;
  const auto now = current_list_stamp(app);
  if (!now || *now != warm->second) return std::nullopt;  // the pieces are dropped as they must be
  return std::move(warm->first);
}

}  // namespace vesk::store
