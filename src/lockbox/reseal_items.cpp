#include "lockbox/reseal_items.hpp"

#include <cstdio>

#include "core/db.hpp"
#include "store/item_payload.hpp"
#include "store/item_row.hpp"
#include "store/items.hpp"
#include "store/maintenance.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::lockbox {
namespace {

// The loaded rows hold the clear payloads of every item; they do not outlive the pass.
struct WipedRows {
  std::vector<store::ItemRow> rows;
  ~WipedRows() {
    for (auto& row : rows)
      for (auto* text : {&row.title, &row.body, &row.data, &row.tags}) util::wipe_string(*text);
  }
};

void report(const Status& ok) {
  if (!ok) std::fprintf(stderr, "scrub after encrypting: %s\n", ok.error().text().c_str());
}

}  // namespace

Status reseal_item_rows(store::ItemWriter& rows, crypto::Bytes data_key, bool seal) {
  auto loaded = rows.all();
  if (!loaded) return fail(loaded.error());
  WipedRows held{std::move(*loaded)};
  for (auto& row : held.rows) {
    if (row.kind == "secret") continue;
    const bool was_sealed = row.sealed.has_value();
    if (was_sealed == seal) continue;  // already as wanted: not written
    if (!seal) {
      if (auto opened = store::open_item_payload(row, data_key); !opened) return opened;
    }
    if (auto ok = rows.put(row, store::RowWrite::Update); !ok) return ok;
  }
  return {};
}

void scrub_after_encrypting(core::Db& db) {
  // The index's merge must come before the rebuild, or the old segments keep the words.
  report(store::optimize_item_index(db));
  report(db.exec("VACUUM; PRAGMA wal_checkpoint(TRUNCATE);"));
}

}  // namespace vesk::lockbox
