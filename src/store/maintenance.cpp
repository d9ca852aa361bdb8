/*
 * Runs SQLite full-text search's optimize command on the item index.
 */
#include "store/maintenance.hpp"

#include "core/db.hpp"

namespace vesk::store {

Status optimize_item_index(core::Db& db) { return db.exec("INSERT INTO items_fts(items_fts) VALUES('optimize')"); }

}  // namespace vesk::store
