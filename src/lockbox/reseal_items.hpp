#pragma once
// Switching every non-secret item between clear and sealed at rest, and scrubbing the file after.

#include "core/error.hpp"
#include "crypto/seal.hpp"

namespace vesk::core {
class Db;
}

namespace vesk::store {
class ItemWriter;
}

namespace vesk::lockbox {

// Seals (or opens) every non-secret row, binned ones included, under `data_key`; only rows that
// change state are written, through the writer's one row write, and the item text index follows
// (sealed rows leave it, opened rows enter it). The writer seals with `data_key` when `seal`, and
// has no key when not. Stops at the first failure, which leaves part of the rows written: the
// caller runs this inside a transaction and rolls back.
[[nodiscard]] Status reseal_item_rows(store::ItemWriter& rows, crypto::Bytes data_key, bool seal);

// After rows were sealed: merges the item index so the removed entries leave no words in its
// pages, then rebuilds the file and empties the write-ahead log, so no plaintext stays in free
// pages or old frames. Failures are printed as "scrub after encrypting: " + error, never
// returned. The caller holds the db mutex, outside any transaction.
void scrub_after_encrypting(core::Db& db);

}  // namespace vesk::lockbox
