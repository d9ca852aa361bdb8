#pragma once
// The item half of search: clear items through the text index, sealed items scanned in memory.
// The caller holds the db mutex.

#include <cstdint>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "crypto/seal.hpp"
#include "store/search_hit.hpp"

namespace vesk::core {
class Db;
}

namespace vesk::store {

// Up to `limit` hits from items_fts, best first; rank is the negated bm25.
[[nodiscard]] Result<std::vector<SearchHit>> item_index_hits(core::Db& db, const std::string& match, std::uint32_t limit);

// Up to `limit` hits from live non-secret rows sealed at rest, newest update first; a row that
// does not open is skipped. Rank is 5 × (terms in the title) + 1.
[[nodiscard]] Result<std::vector<SearchHit>> scan_sealed_items(core::Db& db, crypto::Bytes data_key,
                                                             const std::vector<std::string>& terms, std::uint32_t limit);

}  // namespace vesk::store
