/*
 * Finds items in two ways that both end in SearchHit lists. One runs a finished FTS5 match text
 * against the index; the other loads the item rows, opens the sealed ones with the data key and
 * looks for the terms in the plain text. The scan compares against lower-cased text, so its terms
 * must already be lower-cased, as query_terms returns them. A failed statement or load ends the
 * call with its error and no hits.
 */
#include "store/search_items.hpp"

#include <algorithm>

#include "core/db.hpp"
#include "store/item.hpp"
#include "store/item_payload.hpp"
#include "store/item_row.hpp"
#include "store/row_reader.hpp"
#include "store/search_text.hpp"
#include "util/unicode.hpp"

namespace vesk::store {
namespace {

bool contains(const std::string& text, const std::string& term) { return text.find(term) != std::string::npos; }

}  // namespace

Result<std::vector<SearchHit>> item_index_hits(core::Db& db, const std::string& match, std::uint32_t limit) {
  // The weighted bm25 as FTS5's own rank, so the index orders the matches itself and the snippet
  // is made for the rows read back only, not for every match before the sort.
  auto stmt = db.prepare_cached(
      "SELECT id, kind, title, snippet(items_fts, -1, '<mark>', '</mark>', '…', 14), rank AS r\n"
      "         FROM items_fts WHERE items_fts MATCH ?1 AND rank MATCH 'bm25(0.0, 0.0, 5.0, 1.0, 2.0)'\n"
      "         ORDER BY rank LIMIT ?2");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, match).bind(2, std::int64_t{limit});
  std::vector<SearchHit> hits;
  for (;;) {
    auto has = stmt->step();
    if (!has) return fail(has.error());
    if (!*has) break;
    RowReader row(*stmt);
    std::string id = row.text();
    std::string kind = row.text();
    std::string title = row.text();
    std::string snippet = row.text();
    const double r = row.real();
    // Checked once after all five columns are read and before their values reach a hit.
    if (auto ok = row.status(); !ok) return fail(ok.error());
    // FTS5 gives better matches a smaller bm25, so -3.2 becomes 3.2 and a higher rank is better,
    // as in the scan.
    hits.push_back(SearchHit{"item", std::move(id), std::move(title), std::move(snippet), -r, std::move(kind), {}, {}});
  }
  return hits;
}

Result<std::vector<SearchHit>> scan_sealed_items(core::Db& db, crypto::Bytes data_key, const std::vector<std::string>& terms,
                                                 std::uint32_t limit) {
  auto rows = load_item_rows(db);
  if (!rows) return fail(rows.error());
  std::vector<SearchHit> hits;
  for (auto& row : *rows) {
    // Counts hits, not rows, so no further row is opened once the limit is reached.
    if (hits.size() >= limit) break;
    // Tested before the payload is opened, so secrets and deleted rows are not decrypted for a
    // search.
    if (row.kind == "secret" || !row.sealed || row.deleted_at != 0) continue;
    if (!open_item_payload(row, data_key)) continue;
    std::string text = row.title + "\n" + row.body + "\n";
    const auto tags = parse_tags_text(row.tags);
    for (std::size_t i = 0; i < tags.size(); ++i) text += (i ? " " : "") + tags[i];
    const std::string lower = util::to_lower_full(text);
    // All terms must occur, though they may be in different fields, and anywhere in a word: "art"
    // finds "party". An empty term list would match each row that opens.
    if (!std::all_of(terms.begin(), terms.end(), [&](const std::string& t) { return contains(lower, t); })) continue;
    const std::string lower_title = util::to_lower_full(row.title);
    const auto in_title = std::count_if(terms.begin(), terms.end(), [&](const std::string& t) { return contains(lower_title, t); });
    // With two terms, one of them in the title, the rank is 5 × 1 + 1 = 6.
    hits.push_back(SearchHit{"item", row.id, row.title, sealed_item_snippet(row.title, row.body, terms),
                             5.0 * static_cast<double>(in_title) + 1.0, row.kind, {}, {}});
  }
  return hits;
}

}  // namespace vesk::store
