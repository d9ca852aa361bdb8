#pragma once
// The items' part of AppState, which AppState holds without knowing it: only `Items`
// (store/items.cpp, store/first_list.cpp), setup and the tests include this header. The connection
// type itself stays in core, whose meta table and settings reading use it.

#include <utility>

#include "core/db.hpp"
#include "core/lock_order.hpp"
#include "store/first_list_slot.hpp"
#include "util/mutex.hpp"
#include "util/thread_annotations.hpp"

namespace vesk::store {

struct ItemsState {
  explicit ItemsState(core::Db connection) : db(std::move(connection)) {}

  // The item database; the lockbox key may be taken under it, the app lock's state never.
  util::Mutex db_mu ACQUIRED_AFTER(core::lock_order::after_security) ACQUIRED_BEFORE(core::lock_order::after_db);
  core::Db db GUARDED_BY(db_mu);

  // The first items_list, computed while the page loads; its own mutex is never held with another.
  FirstList first_list;
};

}  // namespace vesk::store
