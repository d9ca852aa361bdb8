// Cold and warm scans of a generated Claude Code history (and a Codex one for the merged list).
//   vesk-bench-claude-scan [--sessions=N] [benchmark flags]
// A cold scan starts from empty caches (the files themselves sit in the page cache after the
// first run); a warm scan re-lists the same history with every file unchanged.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "agents/agent_listing.hpp"
#include "agents/claude_projects.hpp"
#include "agents/claude_transcript.hpp"
#include "agents/codex_history.hpp"
#include "agents/session_caches.hpp"
#include "claude_history.hpp"
#include "codex_history.hpp"

namespace {

// Sizes of the two generated histories, set by main() and used to turn iterations into bytes per
// second.
std::uint64_t g_bytes = 0;
std::uint64_t g_codex_bytes = 0;
std::string g_projects;
int g_sessions = 2000;

// The largest possible limit, so a listing isn't cut off by its count.
constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

void BM_ColdScanAll(benchmark::State& state) {
  for (auto _ : state) {
    // Built inside the loop so that each iteration starts with nothing cached; its construction
    // and destruction are therefore timed too.
    vesk::agents::SessionCache cache;
    auto list = vesk::agents::list_recent_claude_sessions(cache, kAll);
    benchmark::DoNotOptimize(list);
    // Guards the figure: a scan that missed part of the history would otherwise just look fast.
    if (list.size() != static_cast<std::size_t>(g_sessions)) state.SkipWithError("wrong session count");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_bytes));
  state.counters["sessions"] = g_sessions;
}

void BM_WarmScanAll(benchmark::State& state) {
  // The cache outlives the loop and is filled by one untimed call, so the first measured iteration
  // is already warm.
  vesk::agents::SessionCache cache;
  (void)vesk::agents::list_recent_claude_sessions(cache, kAll);
  for (auto _ : state) {
    auto list = vesk::agents::list_recent_claude_sessions(cache, kAll);
    benchmark::DoNotOptimize(list);
  }
  state.counters["sessions"] = g_sessions;
}

void BM_WarmOverview(benchmark::State& state) {
  // Same pattern as the warm scan: one untimed call fills the state that the timed calls reuse.
  vesk::agents::ClaudeState claude;
  (void)vesk::agents::claude_overview_of(claude, "h");
  for (auto _ : state) benchmark::DoNotOptimize(vesk::agents::claude_overview_of(claude, "h"));
}

void BM_ColdProjectSessions(benchmark::State& state) {
  for (auto _ : state) {
    vesk::agents::ClaudeState claude;
    // The folder must match a cwd the generator writes. Sessions go round 40 projects, so
    // project-3 gets numbers 3, 43, 83 and so on: 50 of the default 2,000, and none when fewer
    // than four are generated.
    benchmark::DoNotOptimize(vesk::agents::claude_sessions_of(claude, "/home/dev/work/project-3"));
  }
}

void BM_Transcript(benchmark::State& state) {
  // Session 0 falls in project 0, so this file exists whenever at least one session is generated.
  const std::string file = g_projects + "/-home-dev-work-project-0/session-0.jsonl";
  for (auto _ : state) {
    auto t = vesk::agents::read_claude_transcript(file, 500);
    if (!t) state.SkipWithError("transcript failed");
    benchmark::DoNotOptimize(t);
  }
  // Counts the full size of the file for each iteration, however much of it ends up in the
  // transcript.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(file)));
}

// Both agents' histories, as the tray and search list them.
void BM_ColdAgentList(benchmark::State& state) {
  for (auto _ : state) {
    // Both states are new in each iteration; keeping either one outside the loop would make half
    // of the listing warm.
    vesk::agents::ClaudeState claude;
    vesk::agents::CodexHistory codex;
    benchmark::DoNotOptimize(vesk::agents::list_agent_sessions(claude, codex, kAll));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (g_bytes + g_codex_bytes)));
}

void BM_WarmAgentList(benchmark::State& state) {
  vesk::agents::ClaudeState claude;
  vesk::agents::CodexHistory codex;
  (void)vesk::agents::list_agent_sessions(claude, codex, kAll);
  for (auto _ : state) benchmark::DoNotOptimize(vesk::agents::list_agent_sessions(claude, codex, kAll));
}

// With UseRealTime, wall-clock time decides the iteration count and the rates, so waiting for
// files and work on other threads are included, which the main thread's CPU time would miss.
BENCHMARK(BM_ColdScanAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WarmScanAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WarmOverview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColdProjectSessions)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Transcript)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ColdAgentList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WarmAgentList)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Takes --sessions out of the arguments and keeps the others, with the program name first, for
  // the benchmark library.
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    // 11 is the length of "--sessions=", so "--sessions=500" leaves "500" for atoi(), which gives
    // 0 for text that isn't a number.
    if (std::strncmp(argv[i], "--sessions=", 11) == 0) g_sessions = std::atoi(argv[i] + 11);
    else rest.push_back(argv[i]);
  }
  char pattern[] = "/tmp/vesk-bench-XXXXXX";
  const std::filesystem::path root = ::mkdtemp(pattern);
  ::setenv("CLAUDE_CONFIG_DIR", (root / "claude").c_str(), 1);
  // The history has to be written below the folder CLAUDE_CONFIG_DIR names, or the listings
  // wouldn't find it.
  g_projects = (root / "claude" / "projects").string();
  vesk::bench::HistoryShape shape;
  shape.sessions = g_sessions;
  g_bytes = vesk::bench::write_claude_history(g_projects, shape);
  ::setenv("CODEX_HOME", (root / "codex").c_str(), 1);
  // Half as many Codex sessions, rounded down: 1,000 for the default 2,000, and 2 for 5.
  g_codex_bytes = vesk::bench::write_codex_history(root / "codex", g_sessions / 2);
  std::fprintf(stderr, "history: %d Claude sessions, %.1f MB; %d Codex sessions, %.1f MB\n", g_sessions,
               static_cast<double>(g_bytes) / 1e6, g_sessions / 2, static_cast<double>(g_codex_bytes) / 1e6);

  // Initialize() removes the flags it recognises and lowers the count through this pointer, so it
  // needs a variable of its own.
  int rest_argc = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_argc, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // With an error code, a failed clean-up doesn't throw after the results are already printed.
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
