#pragma once
// Writes a synthetic Claude Code history shaped like a real one: per session a title line, user
// prompts, assistant text and tool calls, and large tool results.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace vesk::bench {

struct HistoryShape {
  int projects = 40;
  int sessions = 2000;        // spread over the projects
  int turns_per_session = 20;  // each turn: prompt, assistant text + tool call, tool result
  int tool_result_bytes = 3000;
};

// Returns the bytes written.
inline std::uint64_t write_claude_history(const std::filesystem::path& projects, const HistoryShape& shape) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> spread(shape.tool_result_bytes / 4, shape.tool_result_bytes * 2);
  const std::string words = "the quick brown fox jumps over the lazy dog while refactoring the parser ";
  auto text = [&](std::size_t n) {
    std::string s;
    while (s.size() < n) s += words;
    s.resize(n);
    return s;
  };
  std::uint64_t total = 0;
  for (int i = 0; i < shape.sessions; ++i) {
    const int project = i % shape.projects;
    const std::string cwd = "/home/dev/work/project-" + std::to_string(project);
    const auto folder = projects / ("-home-dev-work-project-" + std::to_string(project));
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / ("session-" + std::to_string(i) + ".jsonl"), std::ios::binary);
    std::string buf;
    buf += R"({"type":"summary","summary":"Session )" + std::to_string(i) + R"(","leafUuid":"x"})" "\n";
    for (int t = 0; t < shape.turns_per_session; ++t) {
      const std::string ts = "2024-03-01T10:" + std::to_string(10 + t % 50) + ":00.123Z";
      const std::string head = R"({"parentUuid":"p","isSidechain":false,"userType":"external","cwd":")" + cwd +
                               R"(","sessionId":"s","version":"1.0.0","gitBranch":"main",)";
      buf += head + R"("type":"user","message":{"role":"user","content":"Please )" + text(120 + t * 7) +
             R"("},"uuid":"u","timestamp":")" + ts + "\"}\n";
      buf += head + R"("message":{"id":"m","type":"message","role":"assistant","model":"m","content":[{"type":"text","text":")" +
             text(400) + R"("},{"type":"tool_use","id":"t","name":"Bash","input":{"command":"make -j8 test","description":"Run the tests"}}]},"type":"assistant","uuid":"a","timestamp":")" +
             ts + "\"}\n";
      buf += head + R"("type":"user","message":{"role":"user","content":[{"tool_use_id":"t","type":"tool_result","content":")" +
             text(static_cast<std::size_t>(spread(rng))) + R"(","is_error":false}]},"uuid":"r","timestamp":")" + ts +
             R"(","toolUseResult":{"stdout":")" + text(static_cast<std::size_t>(spread(rng))) + R"(","stderr":""}})" "\n";
    }
    out << buf;
    total += buf.size();
  }
  return total;
}

}  // namespace vesk::bench
