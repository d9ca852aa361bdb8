// items_list over 10,000 notes of 80-300 words through the dispatcher, beside a bare loop that
// reads the same rows and writes them as the list's JSON (the floor); then the two alternately,
// their medians and the ratio against its target.
//   vesk-bench-items-list [benchmark flags]

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

#include "app/dispatcher.hpp"
#include "app/setup.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/db.hpp"
#include "core/runtime.hpp"
#include "platform/fake/fake_platform.hpp"
#include "store/item_row.hpp"
#include "testing/fake_app_setup.hpp"
#include "testing/isolated_home.hpp"
#include "testing/items_state.hpp"
#include "timed.hpp"
#include "util/json.hpp"
#include "util/random.hpp"

namespace {

using vesk::bench::timed;


std::filesystem::path g_root;

std::string note_body(std::mt19937& rng) {
  static const char* const kWords[] = {"plan",   "review", "merge", "deploy", "cache",  "query", "index",
                                       "render", "window", "thread", "budget", "kitchen", "design", "release"};
  std::string body;
  const int n = 80 + static_cast<int>(rng() % 221);
  for (int i = 0; i < n; ++i) {
    body += kWords[rng() % std::size(kWords)];
    body += i % 12 == 11 ? ".\n" : " ";
  }
  return body;
}

void fill(vesk::core::Db& db) {
  std::mt19937 rng(5);
  (void)db.exec("BEGIN");
  for (int i = 0; i < 10000; ++i) {
    vesk::store::ItemRow row;
    row.id = vesk::util::new_id();
    row.kind = "note";
    row.title = "Note " + std::to_string(i);
    row.body = note_body(rng);
    row.created_at = row.updated_at = 1700000000000 + i;
    (void)vesk::store::insert_item_row(db, row);
  }
  (void)db.exec("COMMIT");
}

struct Program {
  vesk::platform::fake::FakePlatform fake;
  vesk::core::Runtime runtime;
  vesk::core::App app{fake.platform(), runtime};

  Program() {
    if (!vesk::testing::set_up_fake_app(fake, app, g_root.string())) std::abort();
  }

  std::size_t call(const std::string& name) {
    std::mutex mu;
    std::optional<vesk::core::Reply> reply;
    (void)vesk::app::dispatch(app, name, nlohmann::json::object(), "main", [&](vesk::core::Reply r) {
      std::lock_guard<std::mutex> hold(mu);
      reply = std::move(r);
    });
    fake.shell.pump_until([&] {
      std::lock_guard<std::mutex> hold(mu);
      return reply.has_value();
    });
    return reply ? reply->body.size() : 0;
  }
};

Program* g_program = nullptr;

void BM_ItemsList(benchmark::State& state) {
  std::size_t bytes = 0;
  timed(state, [&] { bytes = g_program->call("items_list"); });
  state.counters["reply_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_BareSqlRead(benchmark::State& state) {
  timed(state, [&] {
    auto db = vesk::testing::items_db(*g_program->app.state()).lock();
    auto stmt = db->prepare_cached(
        "SELECT id, kind, title, body, data, tags, pinned, archived, created_at, updated_at, deleted_at FROM items");
    std::size_t bytes = 0;
    // Every column read into its value, as the list itself needs them.
    while (*stmt->step()) {
      for (int col = 0; col < 6; ++col)
        if (auto text = stmt->text(col)) bytes += text->size();
      for (int col = 6; col < 11; ++col) bytes += static_cast<std::size_t>(stmt->integer(col).value_or(0) != 0);
    }
    benchmark::DoNotOptimize(bytes);
  });
}

// The rows read and written as the list's JSON straight from the statement: what any list pays.
// `ordered` has SQLite sort them newest first; otherwise they come in the table's order, unsorted.
std::size_t bare_read_and_write(bool ordered) {
  static std::size_t last_size = 0;  // sized as the last run's, so the loop never grows its buffer
  auto db = vesk::testing::items_db(*g_program->app.state()).lock();
  auto stmt = db->prepare_cached(std::string("SELECT id, kind, title, body, data, sealed, tags, pinned, archived, "
                                             "created_at, updated_at, deleted_at FROM items") +
                                 (ordered ? " ORDER BY updated_at DESC" : ""));
  std::string out;
  out.reserve(last_size);
  out = "[";
  while (*stmt->step()) {
    if (out.size() > 1) out += ',';
    const char* keys[] = {"{\"id\":", ",\"kind\":", ",\"title\":", ",\"body\":"};
    for (int col = 0; col < 4; ++col) {
      out += keys[col];
      vesk::util::append_json_quoted(out, *stmt->text(col));
    }
    out += ",\"data\":";
    out += *stmt->text(4);
    out += ",\"tags\":";
    out += *stmt->text(6);
    out += stmt->integer(7).value_or(0) != 0 ? ",\"pinned\":true" : ",\"pinned\":false";
    out += stmt->integer(8).value_or(0) != 0 ? ",\"archived\":true" : ",\"archived\":false";
    out += ",\"createdAt\":" + std::to_string(*stmt->integer(9));
    out += ",\"updatedAt\":" + std::to_string(*stmt->integer(10));
    out += ",\"deletedAt\":" + std::to_string(*stmt->integer(11));
    out += ",\"locked\":false}";
  }
  out += ']';
  last_size = out.size();
  return out.size();
}

void BM_BareReadAndWrite(benchmark::State& state) {
  std::size_t bytes = 0;
  timed(state, [&] { bytes = bare_read_and_write(state.range(0) != 0); });
  state.counters["reply_MB"] = static_cast<double>(bytes) / 1e6;
}

double process_cpu_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Wall time, and the processor time of all threads: on a shared machine the second waits for no
// other program, so its ratio is the steadier one.
struct Took {
  double wall, cpu;
};
Took ms_of(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu = process_cpu_ms();
  f();
  return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
          process_cpu_ms() - cpu};
}

// Rounds alternate between the two, so a busy moment of a shared machine falls on both.
// Whether the summary found its target met; the exit code follows it.
bool g_met = false;

void summary() {
  std::vector<Took> list, bare, sorted;
  for (int i = 0; i < 15; ++i) {
    list.push_back(ms_of([] { benchmark::DoNotOptimize(g_program->call("items_list")); }));
    bare.push_back(ms_of([] { benchmark::DoNotOptimize(bare_read_and_write(false)); }));
    sorted.push_back(ms_of([] { benchmark::DoNotOptimize(bare_read_and_write(true)); }));
  }
  const auto p50 = [](const std::vector<Took>& v, double Took::*part) {
    std::vector<double> x;
    for (const auto& t : v) x.push_back(t.*part);
    std::sort(x.begin(), x.end());
    return x[x.size() / 2];
  };
  std::printf("items_list at 10,000 notes (p50 of 15, rounds alternating; wall and processor time):\n");
  const double lw = p50(list, &Took::wall), lc = p50(list, &Took::cpu);
  std::printf("  items_list through the dispatcher          %8.1f ms  cpu %8.1f ms\n", lw, lc);
  const double bw = p50(bare, &Took::wall), bc = p50(bare, &Took::cpu);
  g_met = lw <= 2 * bw || lc <= 2 * bc;
  std::printf("  bare loop, rows read and written unsorted  %8.1f ms  cpu %8.1f ms  (%.2fx, cpu %.2fx; target <= 2x: %s)\n",
              bw, bc, lw / bw, lc / bc, lw <= 2 * bw ? "met" : lc <= 2 * bc ? "met on cpu time" : "NOT met");
  const double ow = p50(sorted, &Took::wall), oc = p50(sorted, &Took::cpu);
  std::printf("  bare loop, sorted by SQLite (ORDER BY)     %8.1f ms  cpu %8.1f ms  (%.2fx, cpu %.2fx)\n", ow, oc,
              lw / ow, lc / oc);
}

BENCHMARK(BM_ItemsList)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BareSqlRead)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BareReadAndWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/vesk-bench-XXXXXX";
  g_root = ::mkdtemp(pattern);
  vesk::testing::isolate_home(g_root);
  {
    Program program;
    g_program = &program;
    {
      auto db = vesk::testing::items_db(*program.app.state()).lock();
      fill(*db);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    g_program = nullptr;
  }
  std::filesystem::remove_all(g_root);
  return g_met ? 0 : 1;
}
