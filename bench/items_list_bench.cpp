// items_list over 10,000 notes of 80-300 words through the dispatcher, beside the bare SQL read
// of the same rows (the floor).
//   vesk-bench-items-list [benchmark flags]

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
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
#include "timed.hpp"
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

void fill(vesk::store::Db& db) {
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
    (void)vesk::core::dispatch(app, name, nlohmann::json::object(), "main", [&](vesk::core::Reply r) {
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
    auto db = g_program->app.state()->db.lock();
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

BENCHMARK(BM_ItemsList)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BareSqlRead)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/vesk-bench-XXXXXX";
  g_root = ::mkdtemp(pattern);
  vesk::testing::isolate_home(g_root);
  {
    Program program;
    g_program = &program;
    {
      auto db = program.app.state()->db.lock();
      fill(*db);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_program = nullptr;
  }
  std::filesystem::remove_all(g_root);
  return 0;
}
