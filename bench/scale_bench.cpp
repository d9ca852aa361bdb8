// Speed at scale, one table from one run, each figure beside its floor and target:
//   saves (item_create of a note) at 1,000 / 10,000 / 100,000 items;
//   search_all over 10,000 notes and 2,000 Claude sessions beside the bare FTS5 query;
//   the merged Claude + Codex session list of a large history, cold and warm, beside a plain
//   parallel read of its files and a bare stat walk of them;
//   a plain backup of a ~200 MB database beside VACUUM INTO.
//   vesk-bench-scale [--history-mb=N (1100)] [--codex-mb=N (177)] [--list-rounds=N (10)] [--backup-mb=N (200)]
//                    [--only=PART]
// Every figure is with a warm OS cache on a machine that may be shared: read them as rough.

#include <dirent.h>
#include <fcntl.h>
#include <sodium.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "agents/agent_listing.hpp"
#include "agents/byte_search.hpp"
#include "agents/claude_projects.hpp"
#include "agents/codex_history.hpp"
#include "agents/session_caches.hpp"
#include "app/setup.hpp"
#include "app/startup.hpp"
#include "backup/snapshot.hpp"
#include "backup/writer.hpp"
#include "bench_app.hpp"
#include "claude_history.hpp"
#include "codex_history.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/db.hpp"
#include "core/runtime.hpp"
#include "note_text.hpp"
#include "platform/fake/fake_platform.hpp"
#include "search/search.hpp"
#include "store/item.hpp"
#include "store/item_row.hpp"
#include "store/items.hpp"
#include "store/schema.hpp"
#include "store/search_text.hpp"
#include "testing/items_state.hpp"
#include "util/random.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

fs::path g_root;
std::unique_ptr<vesk::core::Runtime> g_runtime;
std::unique_ptr<vesk::core::App> g_app;

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double ms_of(const std::function<void()>& f) {
  const auto start = Clock::now();
  f();
  return ms_since(start);
}

double best_of(int runs, const std::function<void()>& f) {
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < runs; ++i) best = std::min(best, ms_of(f));
  return best;
}

double mean_of(int runs, const std::function<void()>& f) {
  double sum = 0;
  for (int i = 0; i < runs; ++i) sum += ms_of(f);
  return sum / runs;
}

// User and system time of every thread of the process so far.
double process_cpu_ms() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(static_cast<double>(v.size()) * p))];
}

// Any target missed makes the program exit 1, after every figure is printed.
bool g_missed = false;

std::string verdict(bool met) {
  if (!met) g_missed = true;
  return met ? "met" : "NOT met";
}

void row(const std::string& what, const std::string& figure, const std::string& floor, const std::string& target,
         bool met) {
  std::printf("  %-52s %-18s %-30s %-26s %s\n", what.c_str(), figure.c_str(), floor.c_str(), target.c_str(),
              verdict(met).c_str());
  std::fflush(stdout);
}

std::string fmt(const char* f, double a, double b = 0) {
  char buf[96];
  std::snprintf(buf, sizeof buf, f, a, b);
  return buf;
}

bool start_app(vesk::platform::fake::FakePlatform& fake, const fs::path& data) {
  return vesk::bench::start_app(fake, data, g_runtime, g_app);
}

// Adds notes straight through the row functions, in one transaction, until the store holds `total`.
bool grow_to(std::int64_t& items, std::int64_t total, std::mt19937& rng) {
  auto db = vesk::testing::items_db(*g_app->state()).lock();
  if (!db->exec("BEGIN")) return false;
  for (; items < total; ++items) {
    vesk::store::ItemRow r;
    r.id = vesk::util::new_id();
    r.kind = "note";
    r.title = "Note " + std::to_string(items) + " " + vesk::bench::note_text(rng, 2, 4);
    r.body = vesk::bench::note_text(rng, 80, 220);
    r.created_at = r.updated_at = 1'700'000'000'000 + items;
    if (!vesk::store::insert_item_row(*db, r)) return false;
  }
  // Fold the bulk load into the file: a store that grew save by save carries no such WAL.
  return db->exec("COMMIT") && db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

double cpu_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct SaveTimes {
  double wall = -1;  // p50, waits for the disk's flush included
  double cpu = -1;   // p50 of this thread's processor time: the part that could grow with the store
};

// `n` item_create calls of a note like the ones already there.
SaveTimes save_p50(int n, std::int64_t& items, std::mt19937& rng) {
  std::vector<double> wall, cpu;
  for (int i = 0; i < n; ++i) {
    vesk::store::ItemInput input;
    input.kind = "note";
    input.title = "Saved " + std::to_string(i);
    input.body = vesk::bench::note_text(rng, 80, 220);
    const auto start = Clock::now();
    const double cpu_start = cpu_ms();
    auto made = vesk::store::Items::create(*g_app, std::move(input));
    cpu.push_back(cpu_ms() - cpu_start);
    wall.push_back(ms_since(start));
    if (!made) {
      std::fprintf(stderr, "item_create failed: %s\n", made.error().text().c_str());
      return {};
    }
    ++items;
  }
  return {percentile(wall, 0.5), percentile(cpu, 0.5)};
}

void saves() {
  std::printf("Saves: item_create of a note of 80-300 words, p50 of 300 calls\n");
  std::mt19937 rng(11);
  std::int64_t items = 1;  // the welcome note
  SaveTimes at[3] = {};
  const std::int64_t sizes[3] = {1000, 10000, 100000};
  for (int k = 0; k < 3; ++k) {
    const auto start = Clock::now();
    if (!grow_to(items, sizes[k], rng)) return (void)std::fprintf(stderr, "couldn't fill the store\n");
    std::printf("  (filled to %lld items in %.1f s)\n", static_cast<long long>(items), ms_since(start) / 1000);
    at[k] = save_p50(300, items, rng);
  }
  for (int k = 0; k < 3; ++k)
    row(fmt("item_create p50 at %.0f items", static_cast<double>(sizes[k])), fmt("%.2f ms", at[k].wall),
        fmt("cpu %.3f ms", at[k].cpu) + (k == 0 ? "" : fmt(", %.2fx / %.2fx", at[k].wall / at[0].wall, at[k].cpu / at[0].cpu)),
        k == 0 ? "<= 3 ms" : "<= 1.5x of 1,000, <= 3 ms", at[k].wall <= 3.0 && at[k].wall <= 1.5 * at[0].wall);
}

// On a store of its own: the same work as search_all (run_search) without the mutexes.
void search() {
  std::printf("Search: search_all, 1-3 prefix terms, 10,000 notes + 2,000 Claude sessions, 200 runs each\n");
  auto opened = vesk::store::open_db((g_root / "search.db").string(), 1);
  if (!opened) return (void)std::fprintf(stderr, "couldn't open the search store\n");
  vesk::core::Db db = std::move(*opened);
  std::mt19937 rng(3);
  (void)db.exec("BEGIN");
  for (int i = 0; i < 10000; ++i) {
    vesk::store::ItemRow r;
    r.id = vesk::util::new_id();
    r.kind = "note";
    r.title = "Note " + std::to_string(i) + " " + vesk::bench::note_text(rng, 80, 220, true).substr(0, 24);
    r.body = vesk::bench::note_text(rng, 80, 220, true);
    r.created_at = r.updated_at = i;
    (void)vesk::store::insert_item_row(db, r);
  }
  (void)db.exec("COMMIT");
  vesk::bench::HistoryShape shape;
  shape.sessions = 2000;
  shape.turns_per_session = 6;
  const fs::path claude = g_root / "home/.claude";
  vesk::bench::write_claude_history(claude / "projects", shape);
  vesk::agents::ClaudeState claude_state;
  vesk::agents::CodexHistory codex_state;
  const char* const queries[] = {"budget", "budget meeting", "budget meeting kitchen"};
  std::vector<double> all, bare;
  for (const char* q : queries) {
    // The first search indexes the sessions.
    (void)vesk::search::run_search(db, claude_state, codex_state, std::nullopt, q, 50);
    const std::string match = *vesk::store::fts_match_query(q);
    for (int i = 0; i < 200; ++i) {
      all.push_back(ms_of([&] { (void)vesk::search::run_search(db, claude_state, codex_state, std::nullopt, q, 50); }));
      bare.push_back(ms_of([&] {
        auto stmt = db.prepare_cached(
            "SELECT id, snippet(items_fts, -1, '<mark>', '</mark>', '…', 14) FROM items_fts WHERE items_fts MATCH ?1 "
            "ORDER BY bm25(items_fts, 0, 0, 5.0, 1.0, 2.0) LIMIT 50");
        stmt->bind(1, match);
        while (*stmt->step()) {
        }
      }));
    }
  }
  const double p50 = percentile(all, 0.5), p99 = percentile(all, 0.99), bare_p50 = percentile(bare, 0.5);
  const std::string floor = fmt("bare FTS5 p50 %.2f, p99 %.2f ms", bare_p50, percentile(bare, 0.99));
  row("search_all p50", fmt("%.2f ms", p50), floor, "<= 15 ms", p50 <= 15);
  row("search_all p50 against the bare FTS5 query", fmt("%.2fx", p50 / bare_p50), floor, "<= 2x", p50 <= 2 * bare_p50);
  row("search_all p99", fmt("%.2f ms", p99), "", "<= 40 ms", p99 <= 40);
  std::error_code ec;
  fs::remove_all(claude / "projects", ec);
}

std::vector<std::string> files_under(const fs::path& root) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) out.push_back(it->path().string());
  return out;
}

// What a floor does to each file's bytes after it reads them.
enum class FloorWork {
  none,
  // Every line end found (memchr): the least any reader of JSON lines must do on top of the read.
  line_ends,
  // Every line end and every start of the pattern the readers' byte tests begin with, found in the
  // readers' own one-pass search: the tests each line must pass before any of it is parsed. The
  // first `claude_files` files are Claude transcripts, the rest Codex ones.
  byte_tests,
};

// Every file read through on all cores, as the list reads it, then `work` done to its bytes.
void read_floor(const std::vector<std::string>& files, FloorWork work = FloorWork::none, std::size_t claude_files = 0) {
  std::atomic<std::size_t> next{0}, ends{0};  // the count keeps the search from being dropped
  auto reader = [&] {
    constexpr std::size_t kChunk = 1 << 20;
    std::vector<char> buf(kChunk + 64);  // the one-pass search reads up to 64 bytes past a stretch
    std::vector<std::size_t> starts;
    std::size_t found = 0;
    for (std::size_t i = next++; i < files.size(); i = next++) {
      const int fd = ::open(files[i].c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      const bool claude = i < claude_files;
      for (ssize_t n; (n = ::read(fd, buf.data(), kChunk)) > 0;) {
        const char* end = buf.data() + n;
        if (work == FloorWork::line_ends) {
          for (const char* p = buf.data(); (p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr; ++p)
            ++found;
        } else if (work == FloorWork::byte_tests) {
          // A line cut by the chunk's end is searched in two stretches: every byte once, as the
          // readers search it.
          for (const char* p = buf.data(); p < end;) {
            starts.clear();
            const std::string_view rest(p, static_cast<std::size_t>(end - p));
            const char* feed = claude ? vesk::agents::find_feed_and_needles(rest, "\"type\":\"", 2, 6, starts)
                                      : vesk::agents::find_feed_and_needles(rest, "\"type\"", 2, 5, starts);
            found += starts.size() + 1;
            if (feed == nullptr) break;
            p = feed + 1;
          }
        }
      }
      ::close(fd);
    }
    ends += found;
  };
  std::vector<std::jthread> pool;
  for (unsigned t = 1; t < std::max(1u, std::thread::hardware_concurrency()); ++t) pool.emplace_back(reader);
  reader();
}

// The folders listed and every file stat'ed, on one thread: what a warm list cannot avoid.
std::size_t stat_walk(const std::string& folder) {
  std::size_t n = 0;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    const std::string path = folder + "/" + e->d_name;
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) n += stat_walk(path);
    else ++n;
  }
  ::closedir(dir);
  return n;
}

void merged_list(double history_mb, double codex_mb, int rounds) {
  const fs::path claude = g_root / "home/.claude", codex = g_root / "home/.codex";
  vesk::bench::HistoryShape shape;
  shape.sessions = std::numeric_limits<int>::max();
  shape.turns_per_session = 15;
  shape.target_bytes = static_cast<std::uint64_t>((history_mb - codex_mb) * 1e6);
  int claude_sessions = 0, codex_sessions = 0;
  const auto start = Clock::now();
  const auto claude_bytes = vesk::bench::write_claude_history(claude / "projects", shape, &claude_sessions);
  const auto codex_bytes = vesk::bench::write_sized_codex_history(codex, static_cast<std::uint64_t>(codex_mb * 1e6),
                                                                  shape.max_result_bytes, &codex_sessions);
  std::printf("Merged session list (agent_recent, both homes): %.0f MB, of which %.0f MB Codex; %d + %d sessions "
              "(written in %.1f s)\n",
              static_cast<double>(claude_bytes + codex_bytes) / 1e6, static_cast<double>(codex_bytes) / 1e6,
              claude_sessions, codex_sessions, ms_since(start) / 1000);
  auto files = files_under(claude / "projects");
  const std::size_t claude_files = files.size();
  for (auto& f : files_under(codex / "sessions")) files.push_back(std::move(f));

  // A history on disk is written back long before it is listed: the list must not pay for the
  // write-back of what was just written.
  ::sync();
  using namespace vesk::agents;
  // Rounds of the list and of its floor alternate, so both meet the same machine, and each figure
  // is the best of its rounds: with three, a neighbour's burst on a shared machine moved the ratio
  // by a tenth from one run to the next. Processor time (every thread's, user and system) is
  // steadier than wall time when other work shares the cores.
  double cold = std::numeric_limits<double>::infinity(), floor = cold, cold_cpu = cold, floor_cpu = cold;
  double lines_floor = cold, lines_cpu = cold, tests_floor = cold, tests_cpu = cold;
  // One Claude state for every round, as the program keeps one: the threads its first list starts
  // stay parked for the next, so the best round is a cold list after the state's first.
  vesk::agents::ClaudeState claude_state;
  for (int round = 0; round < rounds; ++round) {
    // The caches start empty and outlive the list, as the program's do: dropping them is not timed.
    auto codex_state = std::make_unique<vesk::agents::CodexHistory>();
    std::vector<vesk::core::SessionSummary> list;
    double cpu = process_cpu_ms();
    cold = std::min(cold, ms_of([&] { list = list_agent_sessions(claude_state, *codex_state, kAll); }));
    cold_cpu = std::min(cold_cpu, process_cpu_ms() - cpu);
    list.clear();
    claude_state = vesk::agents::ClaudeState{};
    codex_state.reset();
    cpu = process_cpu_ms();
    floor = std::min(floor, ms_of([&] { read_floor(files); }));
    floor_cpu = std::min(floor_cpu, process_cpu_ms() - cpu);
    cpu = process_cpu_ms();
    lines_floor = std::min(lines_floor, ms_of([&] { read_floor(files, FloorWork::line_ends); }));
    lines_cpu = std::min(lines_cpu, process_cpu_ms() - cpu);
    cpu = process_cpu_ms();
    tests_floor = std::min(tests_floor, ms_of([&] { read_floor(files, FloorWork::byte_tests, claude_files); }));
    tests_cpu = std::min(tests_cpu, process_cpu_ms() - cpu);
  }
  const double claude_half = best_of(3, [] {
    vesk::agents::ClaudeState c;
    (void)list_recent_claude_sessions(c.sessions, kAll);
  });
  const double codex_half = best_of(3, [] {
    vesk::agents::ClaudeState c;
    vesk::agents::CodexHistory x;
    (void)list_agent_sessions(c, x, 0);  // the Codex home is still walked and parsed whole
  });
  vesk::agents::ClaudeState kept_claude;
  vesk::agents::CodexHistory kept_codex;
  (void)list_agent_sessions(kept_claude, kept_codex, kAll);
  const double warm = best_of(5, [&] { (void)list_agent_sessions(kept_claude, kept_codex, kAll); });
  const double warm_claude = best_of(5, [&] { (void)list_recent_claude_sessions(kept_claude.sessions, kAll); });
  const double warm_codex = best_of(5, [&] { (void)list_agent_sessions(kept_claude, kept_codex, 0); });
  std::size_t walked = 0;
  const double walk = best_of(5, [&] {
    walked = stat_walk((claude / "projects").string()) + stat_walk((codex / "sessions").string());
  });
  row("cold merged list", fmt("%.1f ms", cold),
      fmt("read floor %.1f ms (%.0f threads)", floor, std::max(1u, std::thread::hardware_concurrency())),
      fmt("<= 2x floor (%.1f ms)", 2 * floor), cold <= 2 * floor);
  std::printf("  %-52s %-18s %s\n", "  processor time, all threads", fmt("%.0f ms", cold_cpu).c_str(),
              fmt("read floor %.0f ms (%.2fx)", floor_cpu, cold_cpu / floor_cpu).c_str());
  std::printf("  %-52s %-18s %s\n", "  the read floor finding every line end", fmt("%.1f ms", lines_floor).c_str(),
              fmt("processor time %.0f ms (%.2fx the read floor's)", lines_cpu, lines_cpu / floor_cpu).c_str());
  std::printf("  %-52s %-18s %s\n", "  the read floor with every line's byte tests", fmt("%.1f ms", tests_floor).c_str(),
              (fmt("processor time %.0f ms (%.2fx the read floor's)", tests_cpu, tests_cpu / floor_cpu) +
               fmt("; the list %.2fx this", cold_cpu / tests_cpu))
                  .c_str());
  std::printf("  %-52s %-18s\n", "  the Claude half alone", fmt("%.1f ms", claude_half).c_str());
  std::printf("  %-52s %-18s\n", "  the Codex half alone", fmt("%.1f ms", codex_half).c_str());
  row("warm merged list", fmt("%.2f ms", warm), fmt("stat walk %.2f ms (%.0f files)", walk, static_cast<double>(walked)),
      fmt("<= 2x walk (%.2f ms)", 2 * walk), warm <= 2 * walk);
  std::printf("  %-52s %-18s\n", "  the Claude half alone", fmt("%.2f ms", warm_claude).c_str());
  std::printf("  %-52s %-18s\n", "  the Codex half alone", fmt("%.2f ms", warm_codex).c_str());
  std::error_code ec;
  fs::remove_all(claude / "projects", ec);
  fs::remove_all(codex / "sessions", ec);
}

// Sealed 64 KiB blobs on top of the notes already there until the file is `mb` MB.
bool grow_file_to(double mb) {
  auto db = vesk::testing::items_db(*g_app->state()).lock();
  auto bytes = [&] {
    auto a = db->prepare("PRAGMA page_count");
    auto b = db->prepare("PRAGMA page_size");
    (void)a->step();
    (void)b->step();
    return static_cast<double>(a->integer(0).value_or(0) * b->integer(0).value_or(0));
  };
  if (!db->exec("PRAGMA cache_size = -1000000") || !db->exec("BEGIN")) return false;
  std::vector<std::uint8_t> blob(64 << 10);
  for (int i = 0; bytes() < mb * (1 << 20); ++i) {
    vesk::store::ItemRow r;
    r.id = vesk::util::new_id();
    r.kind = "secret";
    randombytes_buf(blob.data(), blob.size());
    r.sealed = blob;
    r.created_at = r.updated_at = 1'700'000'000'000 + i;
    if (!vesk::store::insert_item_row(*db, r)) return false;
  }
  if (!db->exec("COMMIT") || !db->exec("PRAGMA wal_checkpoint(TRUNCATE)") || !db->exec("PRAGMA cache_size = -2000"))
    return false;
  std::printf("Backup: plain backup of a %.0f MB database (%.0f pages)\n", bytes() / (1 << 20), bytes() / 4096);
  return true;
}

// On a store of its own: notes for two thirds of `mb`, sealed blobs for the rest.
void backup(double mb) {
  vesk::platform::fake::FakePlatform fake;
  if (g_runtime) g_runtime->join();
  g_app.reset();
  g_runtime.reset();
  if (!start_app(fake, g_root / "backup-data")) return;
  std::mt19937 rng(7);
  std::int64_t items = 1;
  for (;;) {
    std::int64_t pages = 0;
    {
      auto db = vesk::testing::items_db(*g_app->state()).lock();
      auto stmt = db->prepare("PRAGMA page_count");
      (void)stmt->step();
      pages = stmt->integer(0).value_or(0);
    }
    if (static_cast<double>(pages) * 4096 >= mb * (1 << 20) * 2 / 3) break;
    if (!grow_to(items, items + 5000, rng)) return (void)std::fprintf(stderr, "couldn't fill the store\n");
  }
  if (!grow_file_to(mb)) return (void)std::fprintf(stderr, "couldn't grow the database\n");
  const fs::path folder = g_root / "backups", vacuum = g_root / "vacuum.db";
  const double vacuum_ms = mean_of(3, [&] {
    std::error_code ec;
    fs::remove(vacuum, ec);
    auto db = vesk::testing::items_db(*g_app->state()).lock();
    auto stmt = db->prepare("VACUUM INTO ?1");
    stmt->bind(1, vacuum.string());
    (void)stmt->run();
  });
  std::error_code ec;
  fs::remove(vacuum, ec);
  // One 5 ms pause as the scheduler grants it, so the pauses are not taken as work.
  const double sleep_ms = mean_of(100, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
  std::int64_t pages = 0;
  {
    auto db = vesk::testing::items_db(*g_app->state()).lock();
    auto stmt = db->prepare("PRAGMA page_count");
    (void)stmt->step();
    pages = stmt->integer(0).value_or(0);
  }
  const double pauses = static_cast<double>((pages + 63) / 64 - 1);
  const double total = mean_of(3, [&] {
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    if (auto entry = vesk::backup::run_backup(*g_app, folder, 1, false); !entry)
      std::fprintf(stderr, "backup failed: %s\n", entry.error().text().c_str());
  });
  fs::remove_all(folder, ec);
  const double snapshot = mean_of(3, [&] {
    auto& state = *g_app->state();
    auto db = vesk::testing::items_db(state).lock();
    (void)vesk::backup::snapshot_database(*db, vesk::backup::database_dir(state.db_path));
  });
  g_runtime->join();
  g_app.reset();
  g_runtime.reset();
  const double work = total - pauses * sleep_ms;
  row("plain backup, its work without the pauses", fmt("%.0f ms", work),
      fmt("VACUUM INTO %.0f ms (all: %.0f ms)", vacuum_ms, total), fmt("<= 2x (%.0f ms)", 2 * vacuum_ms),
      work <= 2 * vacuum_ms);
  std::printf("  %-52s %-18s\n", "  of which the snapshot, without its pauses", fmt("%.0f ms", snapshot - pauses * sleep_ms).c_str());
}

double flag(int argc, char** argv, const char* name, double fallback) {
  const std::size_t n = std::strlen(name);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return std::atof(argv[i] + n + 1);
  return fallback;
}

// --only=search|saves|list|backup runs one part.
std::string only_flag(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--only=", 7) == 0) return argv[i] + 7;
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const double history_mb = flag(argc, argv, "--history-mb", 1100), codex_mb = flag(argc, argv, "--codex-mb", 177);
  const double backup_mb = flag(argc, argv, "--backup-mb", 200);
  const int list_rounds = std::max(1, static_cast<int>(flag(argc, argv, "--list-rounds", 10)));
  char pattern[] = "/tmp/vesk-bench-scale-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  g_root = pattern;
  vesk::bench::isolate_home(g_root);
  int rc = 1;
  {
    vesk::platform::fake::FakePlatform fake;
    if (sodium_init() >= 0 && start_app(fake, g_root / "data")) {
      std::printf("%-54s %-18s %-30s %-26s %s\n", "  what", "figure", "floor", "target", "");
      const std::string only = only_flag(argc, argv);
      const auto wanted = [&](const char* part) { return only.empty() || only == part; };
      if (wanted("search")) search();
      if (wanted("saves")) saves();
      if (wanted("list")) merged_list(history_mb, codex_mb, list_rounds);
      if (wanted("backup")) backup(backup_mb);
      std::printf("(one run on a shared machine: the figures are rough)\n");
      rc = g_missed ? 1 : 0;
    }
    if (g_runtime) g_runtime->join();
    g_app.reset();
    g_runtime.reset();
  }
  std::error_code ec;
  fs::remove_all(g_root, ec);
  return rc;
}
