// A backup of a ~200 MB database, plain and sealed, beside a plain VACUUM INTO of the same file.
//   vesk-bench-backup [--size-mb=N] [benchmark flags]
// The backup copies 64 pages per step and sleeps 5 ms after each step but the last; that pause is
// reported on its own (nominal: pauses × 5 ms, and as measured sleeps), so the rest of the cost
// shows beside VACUUM INTO. The sealed backup's key derivation is timed on its own as well.

#include <benchmark/benchmark.h>
#include <sodium.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/setup.hpp"
#include "app/startup.hpp"
#include "backup/backup_file.hpp"
#include "backup/snapshot.hpp"
#include "backup/writer.hpp"
#include "bench_app.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/db.hpp"
#include "core/runtime.hpp"
#include "crypto/kdf.hpp"
#include "note_text.hpp"
#include "platform/fake/fake_platform.hpp"
#include "store/item_row.hpp"
#include "testing/items_state.hpp"
#include "util/random.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kStepPages = 64;
constexpr double kPauseMs = 5.0;
const char kPassword[] = "correct horse battery staple";

fs::path g_root;
std::uint64_t g_size_mb = 200;
vesk::platform::fake::FakePlatform* g_fake = nullptr;
std::unique_ptr<vesk::core::Runtime> g_runtime;
std::unique_ptr<vesk::core::App> g_app;

std::int64_t g_pages = 0;
std::int64_t g_page_size = 0;
double g_vacuum_ms = 0;      // mean of the VACUUM INTO runs, the yardstick for the ratios
double g_sleep_ms = kPauseMs;  // what one 5 ms sleep really takes here
double g_kdf_ms = 0;         // mean of the backup key derivations

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::int64_t pragma_int(vesk::core::Db& db, const char* sql) {
  auto stmt = db.prepare(sql);
  if (!stmt) return 0;
  auto row = stmt->step();
  if (!row || !*row) return 0;
  return stmt->integer(0).value_or(0);
}

std::string note_text(std::mt19937& rng, int min_words, int spread) {
  return vesk::bench::note_text(rng, min_words, spread);
}

bool add_row(vesk::core::Db& db, const vesk::store::ItemRow& row) {
  return static_cast<bool>(vesk::store::insert_item_row(db, row));
}

// About two thirds notes (with their text index), the rest sealed secrets of 64 KiB each, all in
// one transaction; then the WAL is folded into the file so every copy reads the same pages.
bool fill(vesk::core::Db& db) {
  const std::uint64_t target = g_size_mb << 20;
  std::mt19937 rng(7);
  // A page cache big enough for the whole transaction: spilling it into the WAL mid-way makes the
  // fill many times slower.
  if (!db.exec("PRAGMA cache_size = -1000000") || !db.exec("BEGIN")) return false;
  std::int64_t i = 0;
  const auto file_bytes = [&] { return pragma_int(db, "PRAGMA page_count") * pragma_int(db, "PRAGMA page_size"); };
  for (; static_cast<std::uint64_t>(file_bytes()) < target * 2 / 3; i += 1000) {
    for (int k = 0; k < 1000; ++k) {
      vesk::store::ItemRow row;
      row.id = vesk::util::new_id();
      row.kind = "note";
      row.title = "Note " + std::to_string(i + k) + " " + note_text(rng, 3, 5);
      row.body = note_text(rng, 80, 520);
      row.tags = R"(["work","ideas"])";
      row.created_at = row.updated_at = 1'700'000'000'000 + i + k;
      if (!add_row(db, row)) return false;
    }
  }
  std::vector<std::uint8_t> blob(64 << 10);
  for (; static_cast<std::uint64_t>(file_bytes()) < target; ++i) {
    vesk::store::ItemRow row;
    row.id = vesk::util::new_id();
    row.kind = "secret";
    row.title = "Secret " + std::to_string(i);
    randombytes_buf(blob.data(), blob.size());
    row.sealed = blob;
    row.created_at = row.updated_at = 1'700'000'000'000 + i;
    if (!add_row(db, row)) return false;
  }
  if (!db.exec("COMMIT") || !db.exec("PRAGMA wal_checkpoint(TRUNCATE)") || !db.exec("PRAGMA cache_size = -2000"))
    return false;
  g_pages = pragma_int(db, "PRAGMA page_count");
  g_page_size = pragma_int(db, "PRAGMA page_size");
  std::printf("database: %.1f MB, %lld pages of %lld bytes, %lld rows\n",
              static_cast<double>(g_pages * g_page_size) / (1 << 20), static_cast<long long>(g_pages),
              static_cast<long long>(g_page_size), static_cast<long long>(i));
  return true;
}

// Steps that return before the copy is done, each followed by one 5 ms sleep.
std::int64_t pauses() { return (g_pages + kStepPages - 1) / kStepPages - 1; }

double mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

void clear_folder(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
}

void BM_VacuumInto(benchmark::State& state) {
  const fs::path dest = g_root / "vacuum" / "copy.db";
  std::vector<double> runs;
  for (auto _ : state) {
    clear_folder(dest.parent_path());
    const auto start = Clock::now();
    {
      auto db = vesk::testing::items_db(*g_app->state()).lock();
      auto stmt = db->prepare("VACUUM INTO ?1");
      if (!stmt) return state.SkipWithError(stmt.error().text().c_str());
      stmt->bind(1, dest.string());
      if (auto ok = stmt->run(); !ok) return state.SkipWithError(ok.error().text().c_str());
    }
    runs.push_back(ms_since(start));
    state.SetIterationTime(runs.back() / 1000);
  }
  clear_folder(dest.parent_path());
  g_vacuum_ms = mean(runs);
  state.counters["total_ms"] = g_vacuum_ms;
}

void report_pauses(benchmark::State& state, double total) {
  const double pause = static_cast<double>(pauses()) * kPauseMs;
  const double slept = static_cast<double>(pauses()) * g_sleep_ms;
  state.counters["total_ms"] = total;
  state.counters["x_vacuum"] = total / g_vacuum_ms;
  state.counters["pauses"] = static_cast<double>(pauses());
  state.counters["pause_ms"] = pause;
  state.counters["slept_ms"] = slept;
  state.counters["rest_ms"] = total - slept;
  state.counters["rest_x_vacuum"] = (total - slept) / g_vacuum_ms;
}

// The online-backup copy alone (into its temporary file and back into memory): the part of a
// backup that holds the db mutex.
void BM_SnapshotOnly(benchmark::State& state) {
  std::vector<double> runs;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto db = vesk::testing::items_db(*g_app->state()).lock();
    auto bytes = vesk::backup::snapshot_database(*db, vesk::backup::database_dir(g_app->state()->db_path));
    runs.push_back(ms_since(start));
    if (!bytes) return state.SkipWithError(bytes.error().text().c_str());
    state.SetIterationTime(runs.back() / 1000);
  }
  report_pauses(state, mean(runs));
}

// range(0): 0 plain, 1 sealed.
void BM_Backup(benchmark::State& state) {
  const bool sealed = state.range(0) == 1;
  const fs::path folder = g_root / "backups";
  std::vector<double> runs;
  for (auto _ : state) {
    clear_folder(folder);
    const auto start = Clock::now();
    auto entry = vesk::backup::run_backup(*g_app, folder, 1, sealed);
    runs.push_back(ms_since(start));
    if (!entry) return state.SkipWithError(entry.error().text().c_str());
    state.SetIterationTime(runs.back() / 1000);
  }
  clear_folder(folder);
  const double total = mean(runs);
  report_pauses(state, total);
  const double slept = static_cast<double>(pauses()) * g_sleep_ms;
  if (sealed) state.counters["rest_less_kdf_ms"] = total - slept - g_kdf_ms;
}

void BM_BackupKeyDerivation(benchmark::State& state) {
  std::vector<std::uint8_t> salt(16, 0x5a);
  const auto* pw = reinterpret_cast<const std::uint8_t*>(kPassword);
  std::vector<double> runs;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto key = vesk::crypto::derive_key({pw, std::strlen(kPassword)}, salt, vesk::backup::kBackupKdf);
    runs.push_back(ms_since(start));
    if (!key) return state.SkipWithError(key.error().text().c_str());
    state.SetIterationTime(runs.back() / 1000);
  }
  g_kdf_ms = mean(runs);
  state.counters["total_ms"] = g_kdf_ms;
}

// One sleep_for(5 ms) as the scheduler grants it, so the measured pauses are not taken as work.
void measure_sleep() {
  constexpr int kRounds = 100;
  const auto start = Clock::now();
  for (int i = 0; i < kRounds; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  g_sleep_ms = ms_since(start) / kRounds;
  std::printf("one 5 ms pause sleeps %.3f ms\n", g_sleep_ms);
}

BENCHMARK(BM_VacuumInto)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BackupKeyDerivation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SnapshotOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Backup)->ArgName("sealed")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

bool start_app(vesk::platform::fake::FakePlatform& fake) {
  g_fake = &fake;
  if (!vesk::bench::start_app(fake, g_root / "data", g_runtime, g_app)) return false;
  vesk::util::SecureString password{std::string(kPassword)};
  return static_cast<bool>(fake.credentials.set(vesk::backup::kCredentialService, vesk::backup::kPasswordAccount, password));
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--size-mb=", 10) == 0) g_size_mb = std::strtoull(argv[i] + 10, nullptr, 10);
  char pattern[] = "/tmp/vesk-bench-backup-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  g_root = pattern;
  vesk::bench::isolate_home(g_root);
  int rc = 1;
  {
    vesk::platform::fake::FakePlatform fake;
    bool ready = sodium_init() >= 0 && start_app(fake);
    if (ready) {
      const auto start = Clock::now();
      auto db = vesk::testing::items_db(*g_app->state()).lock();
      ready = fill(*db);
      std::printf("filled in %.1f s\n", ms_since(start) / 1000);
    }
    if (ready) {
      measure_sleep();
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      rc = 0;
    } else {
      std::fprintf(stderr, "couldn't build the database\n");
    }
    g_runtime->join();
    g_app.reset();
    g_runtime.reset();
  }
  std::error_code ec;
  fs::remove_all(g_root, ec);
  return rc;
}
