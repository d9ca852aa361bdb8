#pragma once
// Where Claude Code keeps its files, and which files are session transcripts.

#include <optional>
#include <string>
#include <string_view>

namespace vesk::agents {

// The user's profile folder: HOME when set and not empty, else the password database's entry.
std::optional<std::string> profile_dir();

// The Claude home from the value of CLAUDE_CONFIG_DIR and the profile folder: the variable when it
// is valid UTF-8 and not blank (used untrimmed), else "<profile>/.claude", else nothing.
std::optional<std::string> claude_home_from(const char* config_dir, const std::optional<std::string>& profile);
std::optional<std::string> claude_home();
// "<home>/projects", nothing without a home.
std::optional<std::string> claude_projects_dir();

// A working folder's project folder name: each character other than an ASCII letter or digit
// becomes one "-".
std::string encode_project_dir(std::string_view cwd);

// Extension exactly "jsonl" and a valid UTF-8 stem that does not begin with "agent-".
bool is_claude_session_file(std::string_view path);

}  // namespace vesk::agents
