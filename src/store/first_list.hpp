#pragma once
// The page's first items_list after start is the largest reply it waits for before its window
// shows. The program computes it while the web process starts and hands it over when nothing it
// was read from has changed since: the same database connection with no row changed by it or
// another, and the app data key and the lockbox key each still there or still absent. Warming and
// taking it are `Items::warm_first_list` and `Items::take_first_list` (store/items.hpp).

#include "store/first_list_slot.hpp"

namespace vesk::core {
class Db;
}

namespace vesk::store {

// Reads the database's part of the stamp; the caller holds the db mutex.
void stamp_database(core::Db& db, ListStamp& stamp);

}  // namespace vesk::store
