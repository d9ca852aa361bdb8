#pragma once
// Writes a synthetic Codex history: dated folders of rollout files with a header, prompts written
// twice (event and response item), replies, tool calls and large tool outputs.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace vesk::bench {

inline std::uint64_t write_codex_history(const std::filesystem::path& home, int sessions, int turns = 20,
                                         int output_bytes = 3000) {
  const std::string words = "compiling the workspace and running the unit tests again ";
  auto text = [&](std::size_t n) {
    std::string s;
    while (s.size() < n) s += words;
    s.resize(n);
    return s;
  };
  std::uint64_t total = 0;
  for (int i = 0; i < sessions; ++i) {
    const auto folder = home / "sessions" / "2024" / "03" / std::to_string(1 + i % 28);
    std::filesystem::create_directories(folder);
    std::string buf = R"({"timestamp":"2024-03-01T10:00:00.000Z","type":"session_meta","payload":{"id":"codex-)" +
                      std::to_string(i) + R"(","cwd":"/home/dev/work/project-)" + std::to_string(i % 40) +
                      R"(","git":{"branch":"main"}}})" "\n";
    for (int t = 0; t < turns; ++t) {
      const std::string ts = R"("timestamp":"2024-03-01T10:)" + std::to_string(10 + t % 50) + R"(:00.000Z",)";
      const std::string prompt = "Please " + text(100 + t * 5);
      buf += "{" + ts + R"("type":"event_msg","payload":{"type":"user_message","message":")" + prompt + "\"}}\n";
      buf += "{" + ts + R"("type":"response_item","payload":{"type":"message","role":"user","content":[{"type":"input_text","text":")" + prompt + "\"}]}}\n";
      buf += "{" + ts + R"("type":"response_item","payload":{"type":"function_call","name":"shell","arguments":"{\"command\":[\"make\",\"test\"]}"}})" "\n";
      buf += "{" + ts + R"("type":"response_item","payload":{"type":"function_call_output","output":")" + text(static_cast<std::size_t>(output_bytes)) + "\"}}\n";
      buf += "{" + ts + R"("type":"event_msg","payload":{"type":"agent_message","message":")" + text(300) + "\"}}\n";
    }
    std::ofstream(folder / ("rollout-" + std::to_string(i) + ".jsonl"), std::ios::binary) << buf;
    total += buf.size();
  }
  return total;
}

}  // namespace vesk::bench
