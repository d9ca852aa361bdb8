// The session drawer's native read: agent_transcript with limit 600 of a 2,000-entry Claude
// session shaped like the drawer benchmark's (five entries a turn, tool results of 60 and 120
// lines), the read alone, its JSON reply, and a bare pass over the same lines as the floor.
//   vesk-bench-transcript [benchmark flags]

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "agents/agent_sessions.hpp"
#include "core/session_records.hpp"
#include "timed.hpp"

namespace {

namespace fs = std::filesystem;

// Both globals are set once in main, before any benchmark runs; the benchmark bodies only read
// them.
std::string g_file;
std::uint64_t g_bytes = 0;
// Must be a multiple of five, as write_session adds whole turns: 2000 / 5 is 400 turns. Any other
// value overshoots, and the total check in BM_DrawerTranscript aborts.
constexpr std::size_t kEntries = 2000;
constexpr std::size_t kShown = 600;

const std::vector<std::string> kWords = {"the", "scheduler", "queue", "retries", "each", "job", "with", "a",
                                         "backoff", "while", "worker", "pool", "drains;", "configuration", "lives",
                                         "in", "one", "file", "and", "tests", "cover", "edge", "cases", "of", "time"};

// Joins n random words and adds a full stop. The words hold no quote or backslash, so the result
// can go into a JSON string unescaped.
std::string sentence(std::mt19937& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i > 0) s += ' ';
    s += kWords[rng() % kWords.size()];
  }
  return s + ".";
}

// An answer of a few hundred bytes of Markdown, as JSON string content (newlines escaped).
std::string answer(std::mt19937& rng, int turn) {
  return "## Step " + std::to_string(turn + 1) + ": " + sentence(rng, 4) + "\\n\\n" + sentence(rng, 18) + " " +
         sentence(rng, 12) + "\\n\\n- **Queue**: " + sentence(rng, 8) + "\\n- `retry()` " + sentence(rng, 7) +
         "\\n\\n```ts\\nexport function backoff(attempt: number): number {\\n  return 250 * 2 ** attempt;\\n}\\n```";
}

// Lines are joined by a backslash and an n, the JSON escape, because a real newline would split
// the JSONL record in two. Line numbers fall in 1 to 900.
std::string tool_output(std::mt19937& rng, int lines) {
  std::string s;
  for (int n = 0; n < lines; ++n) {
    if (n > 0) s += "\\n";
    s += "src/module_" + std::to_string(n) + ".ts:" + std::to_string(rng() % 900 + 1) + ": " + sentence(rng, 10);
  }
  return s;
}

std::uint64_t write_session(const fs::path& file, const std::string& cwd) {
  // The fixed seed makes repeated runs of one build write the same session, so their timings
  // compare like with like.
  std::mt19937 rng(7);
  std::string out;
  std::size_t made = 0;
  long long at = 1'765'000'000'000;
  int turn = 0;
  const auto line = [&](const std::string& type, const std::string& message) {
    at += 1500;
    const std::time_t secs = static_cast<std::time_t>(at / 1000);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", std::gmtime(&secs));
    // The fraction is a filler that needs no zero padding: 100 + at % 900 stays within 100 to 999.
    // The first line has at = 1765000001500 and gets .800. Stamps still rise, since 1.5 s a line
    // moves the whole seconds on by 1 or 2.
    out += R"({"type":")" + type + R"(","timestamp":")" + stamp + "." + std::to_string(100 + at % 900) +
           R"(Z","cwd":")" + cwd +
           R"(","sessionId":"3c9d7e21","gitBranch":"trunk","message":)" + message + "}\n";
  };
  // The id must equal that of the tool_use written just before, or the result has no call to
  // belong to.
  const auto result = [&](const std::string& id, int lines) {
    line("user", R"({"role":"user","content":[{"type":"tool_result","tool_use_id":")" + id + R"(","content":")" +
                     tool_output(rng, lines) + R"("}]})");
  };
  // Counts entries, not lines: a turn writes six lines but adds five to made, so 400 turns give
  // 2,400 lines for 2,000 entries.
  while (made < kEntries) {
    const std::string t = std::to_string(turn);
    // The x delimiter is needed because the text itself contains a bracket followed by a quote,
    // which would end a plain raw string.
    line("user", R"({"role":"user","content":")" + sentence(rng, 8) + " (" + t + R"x()"})x");
    line("assistant", R"({"role":"assistant","content":[{"type":"text","text":")" + answer(rng, turn) +
                          R"("},{"type":"tool_use","id":"a)" + t +
                          R"(","name":"Bash","input":{"command":"grep -rn \"retry\" src | head -40"}}]})");
    result("a" + t, 60);
    line("assistant", R"({"role":"assistant","content":[{"type":"tool_use","id":"b)" + t +
                          R"(","name":"Read","input":{"file_path":")" + cwd + "/src/module_" + t + R"(.ts"}}]})");
    result("b" + t, 120);
    line("assistant", R"({"role":"assistant","content":[{"type":"text","text":")" + answer(rng, turn) + R"("}]})");
    made += 5;
    ++turn;
  }
  // The temporary stream closes at the end of this statement, so the file is flushed before a
  // benchmark opens it.
  std::ofstream(file, std::ios::binary) << out;
  return out.size();
}

void BM_DrawerTranscript(benchmark::State& state) {
  vesk::bench::timed(state, [] {
    auto t = vesk::agents::read_agent_transcript(g_file, kShown);
    // A failed or short read would look fast, so it stops the run instead of being reported.
    if (!t || t->total != kEntries || t->entries.size() != kShown) std::abort();
    benchmark::DoNotOptimize(vesk::core::transcript_to_ipc(*t));
  });
  // Throughput is counted against the whole file, although only the last part of the work yields
  // the 600 entries returned.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_bytes));
}

void BM_DrawerTranscriptRead(benchmark::State& state) {
  vesk::bench::timed(state, [] { benchmark::DoNotOptimize(vesk::agents::read_agent_transcript(g_file, kShown)); });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_bytes));
}

void BM_DrawerTranscriptReply(benchmark::State& state) {
  // Read once outside the timed body, so only the conversion is measured.
  const auto t = vesk::agents::read_agent_transcript(g_file, kShown);
  vesk::bench::timed(state, [&] { benchmark::DoNotOptimize(vesk::core::transcript_to_ipc(*t)); });
  state.counters["reply_kb"] = static_cast<double>(vesk::core::transcript_to_ipc(*t).size()) / 1024;
}

// The floor: the file read through one buffer, each line found.
void BM_DrawerTranscriptFloor(benchmark::State& state) {
  vesk::bench::timed(state, [] {
    // Allocating the buffer and opening the file are inside the timed body, so the floor includes
    // them.
    std::vector<char> buf(256 * 1024);
    const int fd = ::open(g_file.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t lines = 0;
    for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) {
      // The length passed is what remains of this read. After a newline in the last byte it is 0,
      // memchr returns null and the loop ends.
      for (const char* p = buf.data(); (p = static_cast<const char*>(std::memchr(p, '\n', buf.data() + n - p)));) {
        ++lines;
        ++p;
      }
    }
    ::close(fd);
    benchmark::DoNotOptimize(lines);
  });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_bytes));
}

BENCHMARK(BM_DrawerTranscript)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawerTranscriptRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawerTranscriptReply)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawerTranscriptFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/vesk-bench-transcript-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const fs::path root = pattern;
  ::setenv("CLAUDE_CONFIG_DIR", (root / "claude").c_str(), 1);
  ::setenv("CODEX_HOME", (root / "codex").c_str(), 1);
  // The folder name is the session's cwd with its slashes turned into dashes.
  const fs::path folder = root / "claude/projects/-work-long-haul";
  fs::create_directories(folder);
  g_file = (folder / "3c9d7e21-5a40-4b8f-9e12-6f0a1b2c3d4e.jsonl").string();
  g_bytes = write_session(g_file, "/work/long-haul");
  std::fprintf(stderr, "transcript: %zu entries, %.1f MB\n", kEntries, static_cast<double>(g_bytes) / 1e6);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // With an error code, a failed cleanup neither throws nor changes the exit status.
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
