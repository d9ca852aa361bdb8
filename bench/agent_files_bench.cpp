// agent_files over a generated tree: 2,000 user skills, a read-only plugin root filled to its
// 20,000-entry budget, and 50 project folders in ten repositories with nested instruction files.
//   vesk-bench-agent-files [benchmark flags]
// Reported beside a plain recursive listing with a stat of every entry of the same folders (the
// floor), and agent_file_save, which repeats the discovery before it writes.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "agents/agent_discovery.hpp"
#include "agents/agent_homes.hpp"
#include "agents/agent_save.hpp"
#include "agents/write_lock.hpp"
#include "timed.hpp"

namespace {

using vesk::bench::timed;


namespace fs = std::filesystem;

// main() sets these before a benchmark runs: g_root first, because fill() builds the tree below it
// and appends the project folders to g_cwds, then g_homes. The benchmarks only read them.
fs::path g_root;
std::vector<std::string> g_cwds;
vesk::agents::AgentHomes g_homes;

// Creates missing parent folders first, because an ofstream doesn't make them, and replaces the
// content of a file that already exists.
void put(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// The description is a folded YAML block over two indented lines, so a reader has to join them
// instead of taking the rest of one line.
std::string skill_text(const std::string& name) {
  return "---\nname: " + name + "\ndescription: >\n  Does " + name +
         " things for the benchmark,\n  over two lines.\n---\n\n# " + name + "\n\nSteps.\n";
}

void fill() {
  const fs::path claude = g_root / "claude";
  for (int i = 0; i < 2000; ++i) {
    const fs::path skill = claude / "skills" / ("skill-" + std::to_string(i));
    put(skill / "SKILL.md", skill_text("skill-" + std::to_string(i)));
    // Even-numbered skills get a second file, so the skills folder holds 2,000 folders, 2,000
    // SKILL.md and 1,000 reference.md, 5,000 entries in all.
    if (i % 2 == 0) put(skill / "reference.md", "More detail.\n");
  }
  // 500 plugins of 40 entries each, plus "cache": one entry past the read-only budget.
  for (int p = 0; p < 500; ++p) {
    // The 40 entries are the plugin folder, its skills folder, 10 skill folders with 2 files each,
    // and 8 JSON files: 1 + 1 + 10 + 20 + 8. Changing one of these loops moves the total off
    // 20,001.
    const fs::path plugin = claude / "plugins" / "cache" / ("plugin-" + std::to_string(p));
    for (int k = 0; k < 10; ++k) {
      const fs::path skill = plugin / "skills" / ("s" + std::to_string(k));
      put(skill / "SKILL.md", skill_text("p" + std::to_string(p) + "-s" + std::to_string(k)));
      put(skill / "README.md", "readme\n");
    }
    for (int f = 0; f < 8; ++f) put(plugin / ("file-" + std::to_string(f) + ".json"), "{}\n");
  }
  put(claude / "CLAUDE.md", "user memory\n");
  put(claude / "commands" / "review.md", "review\n");
  for (int r = 0; r < 10; ++r) {
    const fs::path repo = g_root / "repos" / ("repo-" + std::to_string(r));
    // Only an empty folder, not a repository that git itself could read.
    fs::create_directories(repo / ".git");
    put(repo / "AGENTS.md", "repo agents\n");
    put(repo / "CLAUDE.md", "repo claude\n");
    put(repo / ".claude" / "skills" / "deploy" / "SKILL.md", skill_text("deploy"));
    put(repo / ".claude" / "commands" / "ship.md", "ship\n");
    for (int k = 0; k < 5; ++k) {
      const fs::path pkg = repo / ("pkg-" + std::to_string(k));
      put(pkg / "CLAUDE.md", "package\n");
      put(pkg / "docs" / "CLAUDE.md", "docs\n");
      put(pkg / "sub" / "AGENTS.md", "sub\n");
      // Ten files go to each of mod-0 to mod-3; f = 27, for example, becomes src/mod-2/f27.ts.
      for (int f = 0; f < 40; ++f) put(pkg / "src" / ("mod-" + std::to_string(f / 10)) / ("f" + std::to_string(f) + ".ts"), "x\n");
      // canonical() throws on a path that doesn't exist, so this has to follow the put() calls
      // that create the package folder. Ten repositories of five packages give the 50 entries.
      g_cwds.push_back(fs::canonical(pkg).string());
    }
  }
}

// A listing of every entry below `folder` with one stat each, `depth` levels deep.
std::size_t list_with_stat(const std::string& folder, int depth) {
  // A depth of 1 lists the folder's own entries and goes no deeper. A folder that can't be opened
  // counts as 0, so an optional folder may be absent.
  if (depth == 0) return 0;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  std::size_t n = 0;
  // Subfolders are kept here and visited after closedir(), so one directory handle is open at a
  // time however deep the tree is.
  std::vector<std::string> subfolders;
  while (const dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    const std::string path = folder + "/" + e->d_name;
    struct stat st{};
    // stat() follows symbolic links, so a link to a folder is entered and a dangling one isn't
    // counted. The depth limit is what ends a loop of links.
    if (::stat(path.c_str(), &st) != 0) continue;
    ++n;
    if (S_ISDIR(st.st_mode)) subfolders.push_back(path);
  }
  ::closedir(dir);
  for (const auto& s : subfolders) n += list_with_stat(s, depth - 1);
  return n;
}

std::size_t floor_listing() {
  const std::string claude = (g_root / "claude").string();
  // The depths exceed what fill() creates. On its tree the sum is 5,000 for skills, 20,001 for
  // plugins, 1 for commands, 5 for each of the ten .claude folders and 50 for each of the 50
  // packages: 27,552.
  std::size_t n = list_with_stat(claude + "/skills", 7) + list_with_stat(claude + "/plugins", 12) +
                  list_with_stat(claude + "/commands", 4);
  for (int r = 0; r < 10; ++r) {
    n += list_with_stat((g_root / "repos" / ("repo-" + std::to_string(r)) / ".claude").string(), 7);
  }
  for (const auto& cwd : g_cwds) n += list_with_stat(cwd, 4);
  return n;
}

// Times the discovery together with turning its result into JSON. The counter holds the file count
// of the last run.
void BM_AgentFiles(benchmark::State& state) {
  const bool include = state.range(0) != 0;
  std::size_t files = 0;
  timed(state, [&] {
    auto list = vesk::agents::discover_agent_files(g_homes, g_cwds, include);
    files = list.files.size();
    benchmark::DoNotOptimize(vesk::agents::agent_file_list_json(list));
  });
  state.counters["files"] = static_cast<double>(files);
}

void BM_AgentFileSave(benchmark::State& state) {
  const std::string path = (g_root / "claude" / "CLAUDE.md").string();
  // Starts as the text fill() wrote to this file and moves on to the new text after each save, so
  // every request carries the content of the round before.
  std::string current = "user memory\n";
  int round = 0;
  timed(state, [&] {
    // The growing round number makes each text differ from the last, so no save is handed content
    // the file already has.
    vesk::agents::SaveRequest r{path, "user memory " + std::to_string(++round) + "\n", current, g_cwds, true};
    auto saved = vesk::agents::save_agent_file(g_homes, r, vesk::agents::agent_write_lock());
    if (!saved) state.SkipWithError(saved.error().text().c_str());
    current = r.content;
  });
}

void BM_FloorListingWithStat(benchmark::State& state) {
  std::size_t entries = 0;
  timed(state, [&] { entries = floor_listing(); });
  state.counters["entries"] = static_cast<double>(entries);
}

BENCHMARK(BM_FloorListingWithStat)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AgentFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);
// Benchmarks run in the order they are registered, so the floor and the discovery are measured
// before this one rewrites CLAUDE.md.
BENCHMARK(BM_AgentFileSave)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  // mkdtemp() replaces the X characters in place, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/vesk-bench-XXXXXX";
  g_root = fs::canonical(::mkdtemp(pattern));
  ::setenv("HOME", g_root.c_str(), 1);
  ::setenv("CLAUDE_CONFIG_DIR", (g_root / "claude").c_str(), 1);
  ::setenv("CODEX_HOME", (g_root / "codex").c_str(), 1);
  fill();
  // Called after the variables above are set, so that homes taken from the environment lie in the
  // temporary tree and not among the user's own files, which the save benchmark must not touch.
  g_homes = *vesk::agents::agent_homes();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(g_root);
  return 0;
}
