// The session scanner against a plain read of the same files (and, when given, ccusage's times),
// on one generated corpus of Claude and Codex histories.
//   vesk-scan-compare --corpus DIR [--size-mb N] [--codex-share F] [--generate-only]
//                     [--ccusage-claude-ms MS] [--ccusage-all-ms MS] [--ccusage-note TEXT]
// The corpus is written once into DIR (an empty or missing folder) and reused while its size and
// share match. Nothing is dropped from the page cache: every figure is with a warm OS cache.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "agents/agent_listing.hpp"
#include "agents/claude_projects.hpp"
#include "agents/codex_history.hpp"
#include "agents/session_caches.hpp"
#include "claude_history.hpp"
#include "codex_history.hpp"

namespace fs = std::filesystem;

namespace {

// Passed as the limit to the listing calls, so that no session is cut off and every run covers the
// whole corpus.
constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
// Memory figures are in MiB of 1,048,576 bytes, while the corpus sizes are in MB of 1,000,000
// bytes.
constexpr double kMiB = 1024.0 * 1024.0;

struct Options {
  fs::path corpus;
  double size_mb = 200;
  // The part of size_mb written as Codex history. parse cuts a larger value down to 1, which keeps
  // the unsigned total - codex_target in prepare from wrapping below zero.
  double codex_share = 0.25;
  bool generate_only = false;
  // The ccusage times are taken from the command line, not measured here. When one is absent, its
  // row and its target are left out, so it cannot count as missed.
  std::optional<double> ccusage_claude_ms;
  std::optional<double> ccusage_all_ms;
  std::string ccusage_note;
};

// Bytes and session counts as the history writers report them. They are saved in corpus.txt, so a
// reused corpus gives the same figures without being walked again. A side with no share stays at
// 0.
struct Corpus {
  std::uint64_t claude_bytes = 0, codex_bytes = 0;
  int claude_sessions = 0, codex_sessions = 0;
};

// The whole text has to be one number of 0 or more: "2.5" passes, while "", "12x" and "-1" give
// nullopt. The test is written as !(v >= 0) because a NaN fails every comparison and is refused
// too.
std::optional<double> number(const char* text) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(v >= 0)) return std::nullopt;
  return v;
}

// Options are read from left to right, and a repeated one overrides the earlier value. A text
// option that comes last without its value falls through to the final else and is reported as
// incomplete.
std::optional<Options> parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    // Takes the next argument as the value and moves i past it, so the loop does not read it as an
    // option. With nothing after the option, argv is left alone and the result is empty.
    auto num = [&](std::optional<double>& into) {
      into = has_value ? number(argv[++i]) : std::nullopt;
      if (!into) std::fprintf(stderr, "%s needs a number.\n", a.c_str());
      return into.has_value();
    };
    std::optional<double> v;
    if (a == "--corpus" && has_value) o.corpus = argv[++i];
    else if (a == "--generate-only") o.generate_only = true;
    else if (a == "--ccusage-note" && has_value) o.ccusage_note = argv[++i];
    else if (a == "--size-mb") { if (!num(v)) return std::nullopt; o.size_mb = *v; }
    else if (a == "--codex-share") { if (!num(v)) return std::nullopt; o.codex_share = std::min(*v, 1.0); }
    else if (a == "--ccusage-claude-ms") { if (!num(o.ccusage_claude_ms)) return std::nullopt; }
    else if (a == "--ccusage-all-ms") { if (!num(o.ccusage_all_ms)) return std::nullopt; }
    else {
      std::fprintf(stderr, "Unknown or incomplete option %s.\n", a.c_str());
      return std::nullopt;
    }
  }
  if (o.corpus.empty()) {
    std::fprintf(stderr, "Give the corpus folder with --corpus DIR.\n");
    return std::nullopt;
  }
  return o;
}

// The corpus in DIR, written first when the folder is missing or empty.
std::optional<Corpus> prepare(const Options& o) {
  const fs::path marker = o.corpus / "corpus.txt";
  std::error_code ec;
  // to_string writes six decimals, so the defaults give "200.000000 0.250000". The marker is
  // compared as this text, and two sizes that agree to six decimals count as the same corpus.
  const std::string wanted = std::to_string(o.size_mb) + " " + std::to_string(o.codex_share);
  if (fs::exists(marker, ec)) {
    std::ifstream in(marker);
    std::string size, share;
    Corpus c;
    in >> size >> share >> c.claude_bytes >> c.codex_bytes >> c.claude_sessions >> c.codex_sessions;
    // A marker with a missing or unreadable field fails the stream and is refused like one of
    // another size. Nothing in the folder is overwritten.
    if (in && size + " " + share == wanted) return c;
    std::fprintf(stderr, "%s holds a corpus of another size; use another folder.\n", o.corpus.c_str());
    return std::nullopt;
  }
  if (fs::exists(o.corpus, ec) && !fs::is_empty(o.corpus, ec)) {
    std::fprintf(stderr, "%s is not empty and holds no corpus; use an empty folder.\n", o.corpus.c_str());
    return std::nullopt;
  }
  // With the defaults, total is 200,000,000 bytes: 50,000,000 for Codex and the remaining
  // 150,000,000 for Claude.
  const auto total = static_cast<std::uint64_t>(o.size_mb * 1e6);
  const auto codex_target = static_cast<std::uint64_t>(static_cast<double>(total) * o.codex_share);
  Corpus c;
  vesk::bench::HistoryShape shape;
  // The session count is set as high as an int goes, so that target_bytes decides how much is
  // written.
  shape.sessions = std::numeric_limits<int>::max();
  shape.turns_per_session = 15;
  shape.target_bytes = total - codex_target;
  // Both folders are made whatever the share. These calls take no error code, so a folder that
  // cannot be made throws instead of returning nullopt.
  fs::create_directories(o.corpus / "claude" / "projects");
  fs::create_directories(o.corpus / "codex" / "sessions");
  if (shape.target_bytes > 0)
    c.claude_bytes = vesk::bench::write_claude_history(o.corpus / "claude" / "projects", shape, &c.claude_sessions);
  if (codex_target > 0)
    c.codex_bytes = vesk::bench::write_sized_codex_history(o.corpus / "codex", codex_target, shape.max_result_bytes,
                                                           &c.codex_sessions);
  // Written last, so a run stopped halfway leaves files without a marker, and the next run refuses
  // the folder instead of measuring half a corpus. The order of the fields must match the read
  // above.
  std::ofstream(marker) << wanted << " " << c.claude_bytes << " " << c.codex_bytes << " " << c.claude_sessions << " "
                        << c.codex_sessions << "\n";
  return c;
}

double ms_of(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The smallest time is kept because other work on the machine can only add to a run. With runs at
// 0 the result is infinity.
double best_of(int runs, const std::function<void()>& f) {
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < runs; ++i) best = std::min(best, ms_of(f));
  return best;
}

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM").
double status_bytes(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    // The colon makes the whole name match, not just its start. The file gives kB, and atof skips
    // the blanks and stops at the unit: "VmRSS:  2048 kB" becomes 2048 * 1024 = 2,097,152.
    if (line.rfind(key + ":", 0) == 0) return std::atof(line.c_str() + key.size() + 1) * 1024.0;
  }
  return 0;
}

// Peak memory starts again from the current resident size.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Errors end the walk instead of throwing: a missing root gives an empty list, and a later failure
// to step on keeps what was found so far.
std::vector<std::string> files_under(const fs::path& root) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) out.push_back(it->path().string());
  }
  return out;
}

// Reads to the end and throws the bytes away, each read overwriting the last, so memory stays at
// the size of buf. buf must not be empty, or read would return 0 at once. A file that cannot be
// opened is skipped.
void read_all(const std::string& path, std::vector<char>& buf) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  while (::read(fd, buf.data(), buf.size()) > 0) {
  }
  ::close(fd);
}

// Every file read through one reused buffer per thread.
void read_floor(const std::vector<std::string>& files, unsigned threads) {
  // The shared counter hands each index to exactly one thread, so a thread that gets small files
  // simply takes more of them.
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    std::vector<char> buf(1 << 20);
    for (std::size_t i = next++; i < files.size(); i = next++) read_all(files[i], buf);
  };
  // Declared after next and work, so it is destroyed first: the jthreads join there, before the
  // counter they refer to goes away. The calling thread works too, so threads = 1 starts no other
  // thread.
  std::vector<std::jthread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
}

void row(const char* name, double ms, const std::string& note = "") {
  std::printf("  %-44s %10.2f ms  %s\n", name, ms, note.c_str());
}

std::string fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

// What the cache holds, roughly: nodes, keys and the summaries' texts.
double cache_bytes(const vesk::agents::SessionCache& cache) {
  auto text = [](const std::optional<std::string>& t) { return t ? t->capacity() : 0; };
  // One pointer for each bucket of the hash table. The result is later taken off the peak growth,
  // leaving what the scan itself needed while running.
  double total = static_cast<double>(cache.bucket_count() * sizeof(void*));
  for (const auto& [path, entry] : cache) {
    total += 32 + sizeof(std::pair<const std::string, vesk::agents::CachedSession>) + path.capacity();
    // An entry without a summary still counts for its node and its path. Strings count by
    // capacity, since that is the room they hold, not the length in use.
    if (const auto& s = entry.summary) {
      total += s->provider.capacity() + s->id.capacity() + s->file.capacity() + s->project_dir.capacity() +
               s->title.capacity() + text(s->parent_id) + text(s->cwd) + text(s->first_prompt) +
               text(s->last_prompt) + text(s->summary) + text(s->git_branch);
    }
  }
  return total;
}

// Any target missed makes the program exit 1, after every figure is printed.
bool g_missed = false;

// Besides giving the text, this records a miss in g_missed, so it must be called for each target
// that should affect the exit code.
std::string verdict(bool met) {
  if (!met) g_missed = true;
  return met ? "met" : "NOT met";
}

}  // namespace

// Exits with 2 for bad options, 1 when the corpus cannot be used or a target is missed, and 0
// otherwise. The environment is set before the first listing call, so that the scanner looks in
// the corpus and not in the user's own histories.
int main(int argc, char** argv) {
  auto opts = parse(argc, argv);
  if (!opts) return 2;
  auto corpus = prepare(*opts);
  if (!corpus) return 1;
  const fs::path root = fs::absolute(opts->corpus);
  ::setenv("HOME", root.c_str(), 1);
  ::setenv("CLAUDE_CONFIG_DIR", (root / "claude").c_str(), 1);
  ::setenv("CODEX_HOME", (root / "codex").c_str(), 1);
  if (opts->generate_only) {
    std::printf("corpus ready in %s\n", root.c_str());
    return 0;
  }

  using namespace vesk::agents;
  // hardware_concurrency may return 0 when the count is unknown.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const int cold_runs = 3, warm_runs = 5;
  const auto claude_files = files_under(root / "claude" / "projects");
  auto all_files = claude_files;
  for (auto& f : files_under(root / "codex" / "sessions")) all_files.push_back(std::move(f));

  // Claude alone. The first cold scan also gives the memory figures.
  std::size_t found = 0;
  // Taken before any scan, since memory freed by an earlier one could be used again and hide the
  // growth. The file lists already exist here and are not counted.
  const double rss_before = status_bytes("VmRSS");
  reset_peak();
  vesk::agents::ClaudeState claude;
  double claude_cold = ms_of([&] { found = list_recent_claude_sessions(claude.sessions, kAll).size(); });
  const double peak_growth = status_bytes("VmHWM") - rss_before;
  const double retained = cache_bytes(claude.sessions);
  // These runs build and free their cache inside the timed call. The first run's cache outlives
  // its timing, because the warm runs below need it.
  for (int i = 1; i < cold_runs; ++i) {
    claude_cold = std::min(claude_cold, ms_of([] {
      vesk::agents::ClaudeState fresh;
      (void)list_recent_claude_sessions(fresh.sessions, kAll);
    }));
  }
  const double claude_warm = best_of(warm_runs, [&] { (void)list_recent_claude_sessions(claude.sessions, kAll); });
  const double overview_cold = best_of(cold_runs, [] {
    vesk::agents::ClaudeState fresh;
    (void)claude_overview_of(fresh, "h");
  });
  const double overview_warm = best_of(warm_runs, [&] { (void)claude_overview_of(claude, "h"); });
  const double floor_claude_1 = best_of(cold_runs, [&] { read_floor(claude_files, 1); });
  const double floor_claude_n = best_of(cold_runs, [&] { read_floor(claude_files, cores); });

  // Both homes, as agent_overview lists them.
  std::size_t listed = 0;
  // Both caches live inside the timed call, so each run starts empty and includes freeing them.
  double agent_cold = std::numeric_limits<double>::infinity();
  for (int i = 0; i < cold_runs; ++i) {
    agent_cold = std::min(agent_cold, ms_of([&] {
      vesk::agents::ClaudeState c;
      vesk::agents::CodexHistory x;
      listed = list_agent_sessions(c, x, kAll).size();
    }));
  }
  // Filled once without timing, so that even the first warm run finds its sessions cached.
  vesk::agents::ClaudeState kept_claude;
  vesk::agents::CodexHistory kept_codex;
  (void)list_agent_sessions(kept_claude, kept_codex, kAll);
  const double agent_warm = best_of(warm_runs, [&] { (void)list_agent_sessions(kept_claude, kept_codex, kAll); });
  const double floor_all_1 = best_of(cold_runs, [&] { read_floor(all_files, 1); });
  const double floor_all_n = best_of(cold_runs, [&] { read_floor(all_files, cores); });

  const Corpus& c = *corpus;
  std::printf("Session scan comparison: %.0f MB corpus in %s, warm OS cache, %u cores\n",
              static_cast<double>(c.claude_bytes + c.codex_bytes) / 1e6, root.c_str(), cores);
  std::printf("  Claude: %d sessions, %.0f MB (%zu summarised); Codex: %d sessions, %.0f MB (%zu listed in all)\n",
              c.claude_sessions, static_cast<double>(c.claude_bytes) / 1e6, found, c.codex_sessions,
              static_cast<double>(c.codex_bytes) / 1e6, listed);
  std::printf("  cold = fresh caches, best of %d; warm = same caches, best of %d\n\n", cold_runs, warm_runs);
  std::printf("Claude home\n");
  row("cold full scan (claude_recent, no limit)", claude_cold);
  row("warm repeat", claude_warm, fmt("%.3f %% of cold", 100 * claude_warm / claude_cold));
  row("claude_overview, cold", overview_cold);
  row("claude_overview, warm", overview_warm);
  row("read floor, 1 thread", floor_claude_1);
  row("read floor, all cores", floor_claude_n);
  if (opts->ccusage_claude_ms) row("ccusage claude session", *opts->ccusage_claude_ms);
  std::printf("Both homes\n");
  row("cold list_agent_sessions (agent_overview)", agent_cold);
  row("warm repeat", agent_warm, fmt("%.3f %% of cold", 100 * agent_warm / agent_cold));
  row("read floor, 1 thread", floor_all_1);
  row("read floor, all cores", floor_all_n);
  if (opts->ccusage_all_ms) row("ccusage session", *opts->ccusage_all_ms);
  if (!opts->ccusage_note.empty()) std::printf("  ccusage: %s\n", opts->ccusage_note.c_str());

  std::printf("\nTargets\n");
  // v is just the figure shown; met is worked out separately from the raw values, so rounding in
  // print cannot change a verdict.
  auto ratio = [](const char* name, double v, const char* target, bool met) {
    std::printf("  %-44s %8.2f    %-12s %s\n", name, v, target, verdict(met).c_str());
  };
  if (opts->ccusage_claude_ms)
    ratio("ccusage claude session / cold scan", *opts->ccusage_claude_ms / claude_cold, ">= 4x", *opts->ccusage_claude_ms >= 4 * claude_cold);
  ratio("cold scan / read floor (1 thread)", claude_cold / floor_claude_1, "<= 2x", claude_cold <= 2 * floor_claude_1);
  ratio("cold scan / read floor (all cores)", claude_cold / floor_claude_n, "<= 2x", claude_cold <= 2 * floor_claude_n);
  // With a cold scan of 500 ms the warm one must stay under 5 ms: 4 ms prints 0.80 and is met,
  // while exactly 5 ms is not.
  ratio("warm / cold scan, %", 100 * claude_warm / claude_cold, "< 1 %", claude_warm < 0.01 * claude_cold);
  // A peak growth of 60 MiB with 40 MiB held by the cache leaves 20 MiB, which meets the target.
  ratio("scan peak memory beyond the cache, MiB", (peak_growth - retained) / kMiB, "< 32 MiB",
        peak_growth - retained < 32 * kMiB);
  std::printf("  (peak growth %.1f MiB, the cache holds about %.1f MiB)\n", peak_growth / kMiB, retained / kMiB);
  if (opts->ccusage_all_ms)
    ratio("ccusage session / cold agent list", *opts->ccusage_all_ms / agent_cold, ">= 4x", *opts->ccusage_all_ms >= 4 * agent_cold);
  ratio("cold agent list / read floor (1 thread)", agent_cold / floor_all_1, "<= 2x", agent_cold <= 2 * floor_all_1);
  ratio("cold agent list / read floor (all cores)", agent_cold / floor_all_n, "<= 2x", agent_cold <= 2 * floor_all_n);
  ratio("warm / cold agent list, %", 100 * agent_warm / agent_cold, "< 1 %", agent_warm < 0.01 * agent_cold);
  return g_missed ? 1 : 0;
}
