// How long a quick command (settings_get, item_get, app_touch) takes to answer while session reads
// are in flight: N agent_recent / agent_overview / claude_recent calls are dispatched first, then
// the quick ones. Two cases per N: the session reads wait for the agents' mutex held elsewhere for
// 300 ms (a long scan in progress), and a cold list of 2,000 Claude sessions that the first read
// scans while the others wait for it.
//   vesk-bench-quick-commands

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "agents/sessions.hpp"
#include "app/dispatcher.hpp"
#include "claude_history.hpp"
#include "core/app.hpp"
#include "core/app_state.hpp"
#include "core/runtime.hpp"
#include "platform/fake/fake_platform.hpp"
#include "testing/fake_app_setup.hpp"
#include "testing/isolated_home.hpp"
#include "testing/session_state.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Program {
  vesk::platform::fake::FakePlatform fake;
  vesk::core::Runtime runtime;  // the program's own pool sizes
  vesk::core::App app{fake.platform(), runtime};
};

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Dispatches `name` and records when its answer came; `done` counts answers.
void send(Program& p, const std::string& name, nlohmann::json args, std::atomic<int>& done, double* ms_out) {
  const auto start = Clock::now();
  (void)vesk::app::dispatch(p.app, name, std::move(args), "main", [&done, ms_out, start](vesk::core::Reply) {
    if (ms_out != nullptr) *ms_out = ms_between(start, Clock::now());
    ++done;
  });
}

struct Round {
  double settings = 0, item = 0, touch = 0;
  double worst() const { return std::max({settings, item, touch}); }
};

// One round: `reads` session reads, then the three quick commands; with `hold_ms`, the agents'
// mutex is held by another thread for that long from the start.
Round round(Program& p, int reads, int hold_ms, const std::string& item_id) {
  {
    *vesk::testing::claude(*p.app.state()).lock() = vesk::agents::ClaudeState{};
    *vesk::testing::codex(*p.app.state()).lock() = vesk::agents::CodexHistory{};
  }
  std::atomic<bool> held{false};
  std::jthread holder;
  if (hold_ms > 0) {
    holder = std::jthread([&] {
      auto claude = vesk::testing::claude(*p.app.state()).lock();
      held = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
    });
    while (!held) std::this_thread::yield();
  }
  const char* kinds[] = {"agent_recent", "agent_overview", "claude_recent"};
  std::atomic<int> done{0};
  for (int i = 0; i < reads; ++i) send(p, kinds[i % 3], nlohmann::json::object(), done, nullptr);
  // Let the session reads reach the workers first, as they do after a reload.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Round r;
  send(p, "settings_get", nlohmann::json::object(), done, &r.settings);
  send(p, "item_get", {{"id", item_id}}, done, &r.item);
  send(p, "app_touch", nlohmann::json::object(), done, &r.touch);
  const int all = reads + 3;
  p.fake.shell.pump_until([&] { return done.load() == all; }, std::chrono::minutes(2));
  return r;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/vesk-bench-quick-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const fs::path root = pattern;
  vesk::testing::isolate_home(root);
  vesk::bench::HistoryShape shape;
  shape.sessions = 2000;
  shape.turns_per_session = 6;
  vesk::bench::write_claude_history(fs::path(::getenv("CLAUDE_CONFIG_DIR")) / "projects", shape);
  bool met = true;
  {
    Program p;
    if (!vesk::testing::set_up_fake_app(p.fake, p.app, (root / "data").string())) return 1;
    std::string item_id;
    {
      std::atomic<int> done{0};
      std::mutex mu;
      (void)vesk::app::dispatch(p.app, "item_create", {{"input", {{"kind", "note"}, {"title", "Plan"}}}}, "main",
                                 [&](vesk::core::Reply r) {
                                   std::lock_guard<std::mutex> hold(mu);
                                   item_id = nlohmann::json::parse(r.body).value("id", "");
                                   ++done;
                                 });
      p.fake.shell.pump_until([&] { return done.load() == 1; });
    }
    std::printf("A quick command's answer while session reads are in flight (worst of settings_get, item_get,\n"
                "app_touch; median of 5 rounds)\n");
    std::printf("  %-46s %12s %12s\n", "session reads", "mutex held", "cold list");
    for (int reads : {1, 4, 8, 16, 32}) {
      std::vector<double> held, cold;
      for (int i = 0; i < 5; ++i) {
        held.push_back(round(p, reads, 300, item_id).worst());
        cold.push_back(round(p, reads, 0, item_id).worst());
      }
      std::sort(held.begin(), held.end());
      std::sort(cold.begin(), cold.end());
      const double h = held[2], c = cold[2];
      met = met && h <= 50 && c <= 50;
      std::printf("  %-46d %9.1f ms %9.1f ms\n", reads, h, c);
      std::fflush(stdout);
    }
    std::printf("  target <= 50 ms at every count: %s\n", met ? "met" : "NOT met");
    p.runtime.join();
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return met ? 0 : 1;
}
