#include "store/first_list.hpp"

#include "core/app.hpp"
#include "core/app_state.hpp"
#include "store/db.hpp"
#include "store/item.hpp"
#include "store/item_lists.hpp"
#include "store/item_view.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::store {

bool FirstList::begin() {
  std::lock_guard<std::mutex> hold(mu_);
  if (phase_ != Phase::Idle) return false;
  phase_ = Phase::Computing;
  return true;
}

void FirstList::finish(std::optional<std::string> text, ListStamp stamp) {
  {
    std::lock_guard<std::mutex> hold(mu_);
    if (text) {
      text_ = std::move(*text);
      stamp_ = stamp;
      phase_ = Phase::Ready;
    } else {
      phase_ = Phase::Done;
    }
  }
  changed_.notify_all();
}

std::optional<std::pair<std::string, ListStamp>> FirstList::take() {
  std::optional<std::pair<std::string, ListStamp>> out;
  {
    std::unique_lock<std::mutex> hold(mu_);
    // The computation is the same work the caller would do: waiting for it costs nothing extra.
    changed_.wait(hold, [this] { return phase_ != Phase::Computing; });
    if (phase_ == Phase::Ready) out.emplace(std::move(text_), stamp_);
    text_.clear();
    phase_ = Phase::Done;  // a warming that has not begun yet never will
  }
  changed_.notify_all();
  return out;
}

void FirstList::drop_after(std::chrono::milliseconds keep) {
  std::unique_lock<std::mutex> hold(mu_);
  changed_.wait_for(hold, keep, [this] { return phase_ == Phase::Done; });
  if (phase_ != Phase::Ready) return;
  util::wipe_string(text_);
  text_.shrink_to_fit();  // the list's memory goes back, not only its text
  phase_ = Phase::Done;
}

FirstList::Phase FirstList::phase() {
  std::lock_guard<std::mutex> hold(mu_);
  return phase_;
}

void stamp_database(Db& db, ListStamp& stamp) {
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
  {
    auto db = app.state()->db.lock();
    stamp_database(*db, now);
  }
  if (now.others < 0) return std::nullopt;
  auto keys = view_keys(app);
  if (!keys) return std::nullopt;
  now.data_key = keys->data.has_value();
  now.lockbox_key = keys->lockbox.has_value();
  return now;
}

}  // namespace

void warm_first_list(core::App& app, std::chrono::milliseconds keep) {
  FirstList& first = app.state()->first_list;
  if (!first.begin()) return;
  ListStamp stamp;
  auto items = list_items(app, false, &stamp);
  const bool usable = items && stamp.others >= 0;
  first.finish(usable ? std::optional<std::string>(serialize_items(*items)) : std::nullopt, stamp);
  first.drop_after(keep);
}

std::optional<std::string> take_first_list(core::App& app) {
  auto warm = app.state()->first_list.take();
  if (!warm) return std::nullopt;
  const auto now = current_list_stamp(app);
  if (!now || *now != warm->second) {
    util::wipe_string(warm->first);
    return std::nullopt;
  }
  return std::move(warm->first);
}

}  // namespace vesk::store
