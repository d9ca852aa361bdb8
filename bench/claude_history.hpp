#pragma once
// Writes a synthetic Claude Code history shaped like a real one: per session a title line, user
// prompts, assistant text and tool calls with token usage, and large tool results.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "line_sizes.hpp"

namespace vesk::bench {

struct HistoryShape {
  int projects = 40;
  int sessions = 2000;        // spread over the projects
  int turns_per_session = 20;  // each turn: prompt, assistant text + tool call, tool result
  int tool_result_bytes = 3000;
  // When set, sessions are written until this many bytes (`sessions` is then only a cap), each
  // with 4 to 2 * turns_per_session turns and tool results of long-tailed size up to max_result_bytes.
  std::uint64_t target_bytes = 0;
  std::size_t max_result_bytes = 400 * 1024;
};

// Filler text of `n` bytes (no characters that need escaping).
inline std::string filler(const std::string& words, std::size_t n) {
  std::string s;
  s.reserve(n + words.size());
  while (s.size() < n) s += words;
  s.resize(n);
  return s;
}

// Returns the bytes written; `written` (when given) receives the number of sessions.
inline std::uint64_t write_claude_history(const std::filesystem::path& projects, const HistoryShape& shape,
                                          int* written = nullptr) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> spread(shape.tool_result_bytes / 4, shape.tool_result_bytes * 2);
  ResultSizes sizes(7, shape.max_result_bytes);
  const bool sized = shape.target_bytes > 0;
  const std::string pool = filler("the quick brown fox jumps over the lazy dog while refactoring the parser ",
                                  sized ? shape.max_result_bytes : 20000);
  auto text = [&](std::size_t n) { return pool.substr(0, std::min(n, pool.size())); };
  auto result_size = [&] { return sized ? sizes.next() : static_cast<std::size_t>(spread(rng)); };
  std::uint64_t total = 0;
  int i = 0;
  for (; i < shape.sessions && (!sized || total < shape.target_bytes); ++i) {
    const int project = i % shape.projects;
    const std::string cwd = "/home/dev/work/project-" + std::to_string(project);
    const auto folder = projects / ("-home-dev-work-project-" + std::to_string(project));
    std::filesystem::create_directories(folder);
    const std::string id = "session-" + std::to_string(i);
    std::string day = std::to_string(1 + i % 28);
    if (day.size() < 2) day.insert(0, 1, '0');
    const int turns = sized ? sizes.between(4, 2 * shape.turns_per_session) : shape.turns_per_session;
    std::string buf;
    buf += R"({"type":"summary","summary":"Session )" + std::to_string(i) + R"(","leafUuid":"x"})" "\n";
    for (int t = 0; t < turns; ++t) {
      const std::string ts = "2024-03-" + day + "T10:" + std::to_string(10 + t % 50) + ":00.123Z";
      const std::string turn = std::to_string(i) + "_" + std::to_string(t);
      const std::string head = R"({"parentUuid":"p","isSidechain":false,"userType":"external","cwd":")" + cwd +
                               R"(","sessionId":")" + id + R"(","version":"1.0.0","gitBranch":"main",)";
      buf += head + R"("type":"user","message":{"role":"user","content":"Please )" + text(120 + (t % 40) * 7) +
             R"("},"uuid":"u","timestamp":")" + ts + "\"}\n";
      buf += head + R"("requestId":"req_)" + turn + R"(","message":{"id":"msg_)" + turn +
             R"(","type":"message","role":"assistant","model":"claude-sonnet-4-20250514","content":[{"type":"text","text":")" +
             text(400) + R"("},{"type":"tool_use","id":"t","name":"Bash","input":{"command":"make -j8 test","description":"Run the tests"}}],)"
             R"("usage":{"input_tokens":1200,"cache_creation_input_tokens":300,"cache_read_input_tokens":45000,"output_tokens":250}},"type":"assistant","uuid":"a","timestamp":")" +
             ts + "\"}\n";
      const std::size_t result = result_size();
      buf += head + R"("type":"user","message":{"role":"user","content":[{"tool_use_id":"t","type":"tool_result","content":")" +
             text(result) + R"(","is_error":false}]},"uuid":"r","timestamp":")" + ts +
             R"(","toolUseResult":{"stdout":")" + text(sized ? result / 2 : result_size()) + R"(","stderr":""}})" "\n";
    }
    std::ofstream(folder / (id + ".jsonl"), std::ios::binary) << buf;
    total += buf.size();
  }
  if (written) *written = i;
  return total;
}

}  // namespace vesk::bench
