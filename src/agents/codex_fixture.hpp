/*
 * Builds Codex transcript lines and puts them where Codex code will look for them. The line
 * builders go through nlohmann::json, which escapes quotes and line feeds, so each result is one
 * line of valid JSON whatever text is passed in. AgentHomes adds a Codex folder beside the Claude
 * home and sets CODEX_HOME to it, so an object of it must be alive while the tested code looks up
 * its home.
 */
#pragma once
// Test helpers: Codex transcript lines and a Codex home in a temporary folder. Header-only.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/claude_fixture.hpp"

namespace vesk::agents::testing_support {

inline std::string codex_meta(const std::string& id, const std::string& cwd, nlohmann::json extra = nlohmann::json::object()) {
  nlohmann::json payload = {{"id", id}, {"cwd", cwd}, {"timestamp", "2024-03-01T00:00:00Z"}};
  // Keys in `extra` replace those set above, so a test can change the id or the payload's time as
  // well as add members.
  payload.update(extra);
  // The line's own time is 250 ms after the payload's, so a result shows which of the two was
  // read.
  return nlohmann::json({{"timestamp", "2024-03-01T00:00:00.250Z"}, {"type", "session_meta"}, {"payload", payload}}).dump();
}
inline std::string codex_event(const std::string& type, const std::string& text, const std::string& ts = "2024-03-01T00:00:01Z") {
  return nlohmann::json({{"timestamp", ts}, {"type", "event_msg"}, {"payload", {{"type", type}, {"message", text}}}}).dump();
}
inline std::string codex_response(const std::string& role, const std::string& text, const std::string& ts = "2024-03-01T00:00:01Z") {
  const char* part = role == "user" ? "input_text" : "output_text";
  return nlohmann::json({{"timestamp", ts},
                         {"type", "response_item"},
                         {"payload", {{"type", "message"}, {"role", role}, {"content", {{{"type", part}, {"text", text}}}}}}})
      .dump();
}
// `arguments` goes in as a string, so JSON passed here stays JSON text inside the line and is not
// a nested object.
inline std::string codex_call(const std::string& name, const std::string& arguments) {
  return nlohmann::json({{"type", "response_item"},
                         {"payload", {{"type", "function_call"}, {"name", name}, {"arguments", arguments}}}})
      .dump();
}
inline std::string codex_marker(const std::string& type) {
  return nlohmann::json({{"type", "event_msg"}, {"payload", {{"type", type}}}}).dump();
}

// A Claude home (through ClaudeHome) plus CODEX_HOME at `<tmp>/codex`.
class AgentHomes : public ClaudeHome {
 public:
  // The ClaudeHome base is built first, so tmp() can be used here.
  AgentHomes() {
    codex_ = tmp() / "codex";
    std::filesystem::create_directories(codex_);
    codex_home_.emplace("CODEX_HOME", codex_.string());
  }
  const std::filesystem::path& codex() const { return codex_; }
  // Writes <codex>/<rel> with the lines, and its modified time when given.
  std::filesystem::path codex_file(const std::string& rel, const std::vector<std::string>& lines, long long mtime_ms = -1) {
    const auto path = codex_ / rel;
    vesk::testing::write_file(path, join_lines(lines));
    // The time is set after the write, which would otherwise replace it. A negative value leaves
    // the time of writing.
    if (mtime_ms >= 0) set_mtime(path, mtime_ms);
    return path;
  }

 private:
  std::filesystem::path codex_;
  std::optional<vesk::testing::ScopedEnv> codex_home_;
};

}  // namespace vesk::agents::testing_support
