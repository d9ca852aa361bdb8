/*
 * Renders each session as JSON lines in memory, then writes it out as one file. Two writers share
 * that rendering: one produces a given number of sessions with equal turns and output lengths, the
 * other draws both from ResultSizes until a byte target is reached. Both cut their text from one
 * pool of filler, which needs no JSON escaping and so can be pasted straight between quotes. The
 * path helper creates the dated folder as it names the file, so it has to be called before the
 * file is opened. Both writers return the summed length of the rendered text.
 */
#pragma once
// Writes a synthetic Codex history: dated folders of rollout files with a header, prompts written
// twice (event and response item), replies, tool calls, token counts and large tool outputs.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "claude_history.hpp"
#include "line_sizes.hpp"

namespace vesk::bench {

// One rollout file's text; `output_size` gives each tool output's length.
inline std::string codex_session(int i, int turns, const std::string& pool,
                                 const std::function<std::size_t()>& output_size) {
  // Every piece is a prefix of the same pool, and a request longer than the pool yields the whole
  // pool, so the pool's length caps every text in the session.
  auto text = [&](std::size_t n) { return pool.substr(0, std::min(n, pool.size())); };
  std::string buf = R"({"timestamp":"2024-03-01T10:00:00.000Z","type":"session_meta","payload":{"id":"codex-)" +
                    std::to_string(i) + R"(","cwd":"/home/dev/work/project-)" + std::to_string(i % 40) +
                    R"(","git":{"branch":"main"}}})" "\n";
  for (int t = 0; t < turns; ++t) {
    // Minutes run from 10 to 59, which keeps them at two digits without padding; turn 50 would
    // start again at 10. The fragment ends in a comma, so a further field must follow it.
    const std::string ts = R"("timestamp":"2024-03-01T10:)" + std::to_string(10 + t % 50) + R"(:00.000Z",)";
    // One string serves both the event and the response item below, so the two copies match
    // exactly. The filler part grows from 100 to 295 bytes over 40 turns, then starts again.
    const std::string prompt = "Please " + text(100 + (t % 40) * 5);
    buf += "{" + ts + R"("type":"turn_context","payload":{"cwd":"/home/dev/work/project-)" + std::to_string(i % 40) +
           R"(","model":"gpt-5"}})" "\n";
    buf += "{" + ts + R"("type":"event_msg","payload":{"type":"user_message","message":")" + prompt + "\"}}\n";
    buf += "{" + ts + R"("type":"response_item","payload":{"type":"message","role":"user","content":[{"type":"input_text","text":")" + prompt + "\"}]}}\n";
    buf += "{" + ts + R"("type":"response_item","payload":{"type":"function_call","name":"shell","arguments":"{\"command\":[\"make\",\"test\"]}"}})" "\n";
    buf += "{" + ts + R"("type":"response_item","payload":{"type":"function_call_output","output":")" + text(output_size()) + "\"}}\n";
    buf += "{" + ts + R"("type":"event_msg","payload":{"type":"agent_message","message":")" + text(300) + "\"}}\n";
    // The running total rises by 20,000 a turn, so the third turn (t = 2) reports 60,000, while
    // last_token_usage keeps the same figures in every turn.
    const std::string used = std::to_string(20000 * (t + 1));
    buf += "{" + ts + R"("type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":)" + used +
           R"(,"cached_input_tokens":)" + used + R"(,"output_tokens":400,"reasoning_output_tokens":100,"total_tokens":)" + used +
           R"(},"last_token_usage":{"input_tokens":20000,"cached_input_tokens":18000,"output_tokens":400,"reasoning_output_tokens":100,"total_tokens":20400},"model_context_window":272000}}})" "\n";
  }
  return buf;
}

inline std::filesystem::path codex_session_path(const std::filesystem::path& home, int i) {
  // Sessions cycle through 28 day folders: session 30 goes to folder 3, as session 2 does. The
  // session number in the file name keeps them apart.
  const auto folder = home / "sessions" / "2024" / "03" / std::to_string(1 + i % 28);
  std::filesystem::create_directories(folder);
  return folder / ("rollout-" + std::to_string(i) + ".jsonl");
}

inline const std::string& codex_words() {
  static const std::string w = "compiling the workspace and running the unit tests again ";
  return w;
}

inline std::uint64_t write_codex_history(const std::filesystem::path& home, int sessions, int turns = 20,
                                         int output_bytes = 3000) {
  // The pool is only as long as one tool output, so an output_bytes below 300 shortens the prompts
  // and replies as well.
  const std::string pool = filler(codex_words(), static_cast<std::size_t>(output_bytes));
  std::uint64_t total = 0;
  for (int i = 0; i < sessions; ++i) {
    const std::string buf = codex_session(i, turns, pool, [&] { return static_cast<std::size_t>(output_bytes); });
    std::ofstream(codex_session_path(home, i), std::ios::binary) << buf;
    total += buf.size();
  }
  return total;
}

// Sessions of 4-40 turns with long-tailed tool outputs until `target_bytes`; returns the bytes
// written, `written` receives the number of sessions.
inline std::uint64_t write_sized_codex_history(const std::filesystem::path& home, std::uint64_t target_bytes,
                                               std::size_t max_output_bytes, int* written) {
  ResultSizes sizes(11, max_output_bytes);
  // As long as the largest output, so that text() doesn't cut a long one short.
  const std::string pool = filler(codex_words(), max_output_bytes);
  std::uint64_t total = 0;
  int i = 0;
  // The total is checked before each session, so the last one may carry it past the target. A
  // target of 0 writes nothing.
  for (; total < target_bytes; ++i) {
    const std::string buf = codex_session(i, sizes.between(4, 40), pool, [&] { return sizes.next(); });
    std::ofstream(codex_session_path(home, i), std::ios::binary) << buf;
    total += buf.size();
  }
  // i has already moved past the last session written, so it equals their number. The pointer may
  // be null.
  if (written) *written = i;
  return total;
}

}  // namespace vesk::bench
