/*
 * Searches items and agent sessions for one query and returns item hits first, then session hits.
 * Items come from the full-text index and, when a data key is at hand, from a scan of the sealed
 * ones. The session index is refreshed before it is queried, and the refresh yields the live
 * sessions that the query is given. run_search works on a database it is handed, while search_all
 * takes the database from the app state step by step.
 */
#include "search/search.hpp"

#include <algorithm>

#include "agents/agent_listing.hpp"
#include "agents/codex_history.hpp"
#include "agents/codex_parser.hpp"
#include "agents/sessions.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/keys.hpp"
#include "search/claude_session_text.hpp"
#include "search/session_index.hpp"
#include "store/items.hpp"
#include "store/search_items.hpp"
#include "store/search_text.hpp"

namespace vesk::search {
namespace {

// A Codex file that fails to parse gives empty text, not an error, so one bad session does not
// stop the search.
std::string session_text(const core::SessionSummary& s) {
  if (s.provider == "codex") {
    auto parsed = agents::parse_codex_session(s.file, s.archived, 0);
    return parsed ? parsed->search_text : std::string();
  }
  return claude_session_text(s.file);
}

}  // namespace

// Keeps the limit within 1 to 200: 0 becomes 1 and 500 becomes 200.
std::uint32_t hit_limit(std::uint32_t limit) { return limit == 0 ? 1 : std::min<std::uint32_t>(limit, 200); }

namespace {

// Item hits, at most L, best first.
Result<std::vector<store::SearchHit>> item_hits(core::Db& db, const std::optional<crypto::Bytes>& data_key,
                                         const std::vector<std::string>& terms, const std::string& match, std::uint32_t L) {
  auto hits = store::item_index_hits(db, match, L);
  if (!hits) return hits;
  if (data_key) {
    auto sealed = store::scan_sealed_items(db, *data_key, terms, L);
    if (!sealed) return sealed;
    hits->insert(hits->end(), std::make_move_iterator(sealed->begin()), std::make_move_iterator(sealed->end()));
  }
  // Both sources were asked for L hits, so the best L are chosen after merging: with L = 2, ranks
  // 5, 3 and 4, 1 become 5, 4. On equal rank the stable sort keeps index hits ahead of sealed
  // ones.
  if (hits->size() >= 2)
    std::stable_sort(hits->begin(), hits->end(), [](const store::SearchHit& a, const store::SearchHit& b) { return a.rank > b.rank; });
  if (hits->size() > L) hits->resize(L);
  return hits;
}

void append(std::vector<store::SearchHit>& to, std::vector<store::SearchHit>&& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

Result<std::vector<store::SearchHit>> run_search(core::Db& db, agents::ClaudeState& claude, agents::CodexHistory& codex,
                                          std::optional<crypto::Bytes> data_key, const std::string& query,
                                          std::uint32_t limit) {
  const auto terms = store::query_terms(query);
  if (terms.empty()) return std::vector<store::SearchHit>{};
  const std::uint32_t L = hit_limit(limit);
  // Dereferenced unchecked, so the return on empty terms has to come first.
  const std::string match = *store::fts_match_query(query);

  auto hits = item_hits(db, data_key, terms, match, L);
  if (!hits) return hits;
  const agents::SessionList sessions = agents::all_agent_sessions(claude, codex);
  auto live = refresh_session_index(db, *sessions, session_text);
  if (!live) return fail(live.error());
  auto session_hits = session_index_hits(db, *live, match, L);
  if (!session_hits) return fail(session_hits.error());
  // Session hits are not ranked against item hits, nor is the joined list cut to L again.
  append(*hits, std::move(*session_hits));
  return hits;
}

Result<std::vector<store::SearchHit>> search_all(core::App& app, core::AppState& state, const std::string& query,
                                          std::uint32_t limit) {
  // The key is fetched before the query is looked at, so a key error is reported even for an empty
  // query.
  auto got = core::Keys::data_key(app);
  if (!got) return fail(got.error());
  std::optional<util::SecureBytes> key = std::move(*got);
  const auto terms = store::query_terms(query);
  if (terms.empty()) return std::vector<store::SearchHit>{};
  const std::uint32_t L = hit_limit(limit);
  const std::string match = *store::fts_match_query(query);

  // Each mutex is held only for its own step, so a first search that indexes thousands of
  // sessions keeps no other command waiting for more than one batch of the index.
  Result<std::vector<store::SearchHit>> hits;
  {
    // Only a view into key, which must therefore outlive this block.
    std::optional<crypto::Bytes> key_view;
    if (key) key_view = key->span();
    hits = store::Items::with_db(state, [&](core::Db& db) { return item_hits(db, key_view, terms, match, L); });
  }
  // The key is needed for sealed items alone, so it is dropped before the possibly long session
  // refresh.
  key.reset();
  if (!hits) return hits;
  // Shared, not copied: the hits below point into it.
  const agents::SessionList sessions = agents::Sessions::all(state);
  auto live =
      refresh_session_index([&](const std::function<Status(core::Db&)>& fn) { return store::Items::with_db(state, fn); },
                            *sessions, session_text);
  if (!live) return fail(live.error());
  auto session_hits = store::Items::with_db(state, [&](core::Db& db) { return session_index_hits(db, *live, match, L); });
  if (!session_hits) return fail(session_hits.error());
  append(*hits, std::move(*session_hits));
  return hits;
}

}  // namespace vesk::search
