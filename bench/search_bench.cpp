// search_all over 10,000 notes and 2,000 agent sessions, beside the bare FTS5 query for the same
// terms; and the session-index refresh at 1,000, 2,000 and 4,000 sessions.
//   vesk-bench-search [benchmark flags]

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <vector>

#include "agents/agent_listing.hpp"
#include "agents/codex_history.hpp"
#include "agents/session_caches.hpp"
#include "claude_history.hpp"
#include "core/db.hpp"
#include "note_text.hpp"
#include "search/search.hpp"
#include "search/session_index.hpp"
#include "store/item_row.hpp"
#include "store/schema.hpp"
#include "store/search_items.hpp"
#include "store/search_text.hpp"
#include "testing/isolated_home.hpp"
#include "timed.hpp"
#include "util/random.hpp"

namespace {

using vesk::bench::timed;


using vesk::core::Db;

// State shared by the benchmarks. main sets the folder before fill opens the database in it, and
// the two session caches start empty and stay filled from one benchmark to the next.
std::filesystem::path g_root;
std::unique_ptr<Db> g_db;
vesk::agents::ClaudeState g_claude;
vesk::agents::CodexHistory g_codex;

// One, two and three terms. The benchmark argument runs from 1 to 3 and is the number of terms,
// hence the - 1 where it is used as an index.
const char* const kQueries[] = {"budget", "budget meeting", "budget meeting kitchen"};

std::string note_body(std::mt19937& rng) { return vesk::bench::note_text(rng, 80, 220, true); }

// Reads CLAUDE_CONFIG_DIR, so isolate_home has to run first. The fixed seed gives the same note
// texts on every run, which keeps results comparable.
void fill() {
  g_db = std::make_unique<Db>(std::move(*vesk::store::open_db((g_root / "vesk.db").string(), 1)));
  std::mt19937 rng(3);
  (void)g_db->exec("BEGIN");
  // All the notes go into one transaction, which saves a commit for each of the 10,000 inserts.
  for (int i = 0; i < 10000; ++i) {
    vesk::store::ItemRow row;
    row.id = vesk::util::new_id();
    row.kind = "note";
    row.title = "Note " + std::to_string(i) + " " + note_body(rng).substr(0, 24);
    row.body = note_body(rng);
    row.created_at = row.updated_at = i;
    (void)vesk::store::insert_item_row(*g_db, row);
  }
  (void)g_db->exec("COMMIT");
  vesk::bench::HistoryShape shape;
  shape.sessions = 2000;
  shape.turns_per_session = 6;
  vesk::bench::write_claude_history(std::filesystem::path(::getenv("CLAUDE_CONFIG_DIR")) / "projects", shape);
}

void BM_SearchAll(benchmark::State& state) {
  const std::string query = kQueries[state.range(0) - 1];
  (void)vesk::search::run_search(*g_db, g_claude, g_codex, std::nullopt, query, 50);  // warm the session index
  timed(state, [&] { benchmark::DoNotOptimize(vesk::search::run_search(*g_db, g_claude, g_codex, std::nullopt, query, 50)); });
}

// The match text is built before timing, and the loop steps through the rows without reading them,
// so the figure is close to what SQLite alone needs. The limit of 50 is the one BM_SearchAll uses.
void BM_BareFts(benchmark::State& state) {
  const std::string match = *vesk::store::fts_match_query(kQueries[state.range(0) - 1]);
  timed(state, [&] {
    auto stmt = g_db->prepare_cached("SELECT id FROM items_fts WHERE items_fts MATCH ?1 ORDER BY bm25(items_fts) LIMIT 50");
    stmt->bind(1, match);
    while (*stmt->step()) {
    }
  });
}

void BM_ItemHitsOnly(benchmark::State& state) {
  const std::string match = *vesk::store::fts_match_query(kQueries[state.range(0) - 1]);
  timed(state, [&] { benchmark::DoNotOptimize(vesk::store::item_index_hits(*g_db, match, 50)); });
}

// The limit is far above the 2,000 sessions, so none is cut off. Run alone through a filter flag,
// its first call finds the caches empty and costs much more than the rest.
void BM_SessionListOnly(benchmark::State& state) {
  timed(state, [&] { benchmark::DoNotOptimize(vesk::agents::list_agent_sessions(g_claude, g_codex, 1u << 30)); });
}

// The shared list of every session as a search takes it: the folders listed and every file
// stat'ed, no summary copied while nothing changed.
void BM_SharedSessionList(benchmark::State& state) {
  timed(state, [&] { benchmark::DoNotOptimize(vesk::agents::all_agent_sessions(g_claude, g_codex)); });
}

// The sessions are listed once, outside the timing. Argument 0 times the refresh alone and 1 adds
// the query, so the difference between them is the cost of the lookup. The text callback returns
// an empty string and reads no file.
void BM_SessionPartOnly(benchmark::State& state) {
  const auto sessions = vesk::agents::list_agent_sessions(g_claude, g_codex, 1u << 30);
  const vesk::search::SessionTextFn none = [](const vesk::core::SessionSummary&) { return std::string(); };
  timed(state, [&] {
    auto live = vesk::search::refresh_session_index(*g_db, sessions, none);
    // The star makes this an FTS5 prefix query, matching "budgets" as well as "budget".
    if (state.range(0) == 1) benchmark::DoNotOptimize(vesk::search::session_index_hits(*g_db, *live, "\"budget\"*", 50));
  });
}

// The sessions exist just in memory and their text is made from the title, so no history files are
// read and the time goes to the index.
void BM_SessionIndexRefresh(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  std::vector<vesk::core::SessionSummary> sessions(n);
  for (int i = 0; i < n; ++i) {
    sessions[i].provider = "claude";
    sessions[i].id = "s" + std::to_string(i);
    sessions[i].file = "/bench/" + std::to_string(i) + ".jsonl";
    sessions[i].title = "Session " + std::to_string(i);
    sessions[i].updated_at = 1;
  }
  // Each size gets its own database file, and all n sessions are indexed once before timing, so
  // the rounds measure updates and not the first fill.
  auto db = std::move(*vesk::store::open_db((g_root / ("refresh-" + std::to_string(n) + ".db")).string(), 1));
  const vesk::search::SessionTextFn text = [](const vesk::core::SessionSummary& s) { return s.title + " words"; };
  (void)vesk::search::refresh_session_index(db, sessions, text);
  // Each run re-indexes one in ten sessions: the cost that grows with the history is the comparison.
  int round = 0;
  timed(state, [&] {
    ++round;
    // Round 1 sets sessions 1, 11, 21 and so on to 2; round 10 starts at 0 and sets 11. The value
    // grows with each round, so it always differs from the session's previous one. With n = 1000,
    // that is 100 changed sessions a round.
    for (int i = round % 10; i < n; i += 10) sessions[i].updated_at = round + 1;
    benchmark::DoNotOptimize(vesk::search::refresh_session_index(db, sessions, text));
  });
}

BENCHMARK(BM_SearchAll)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_BareFts)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_ItemHitsOnly)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_SessionListOnly)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_SharedSessionList)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_SessionPartOnly)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(50);
// The fixed 20 iterations give each size the same rounds, and each session changes twice.
BENCHMARK(BM_SessionIndexRefresh)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/vesk-bench-XXXXXX";
  g_root = ::mkdtemp(pattern);
  vesk::testing::isolate_home(g_root);
  fill();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Closes the database before its folder is deleted.
  g_db.reset();
  std::filesystem::remove_all(g_root);
  return 0;
}
