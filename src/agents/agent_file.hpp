#pragma once
// One listed agent file and how it is read: metadata for every kind, and the front matter of a skill's
// SKILL.md for its display name and description. Reading never fails.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>


namespace vesk::agents {

struct AgentFile {
  std::string kind;      // "memory", "skill", "command", "agent" or "config"
  std::string scope;     // "user", "project", "nested", "auto", "plugin" or "system"
  std::string provider;  // "claude", "codex" or "agents"
  std::string name;
  std::string path;  // as first found, as text
  std::optional<std::string> description;
  bool exists = false;
  std::uint64_t size = 0;
  std::optional<std::int64_t> modified;  // ms since 1970; none before it or without metadata
  bool read_only = false;
  std::vector<std::string> aliases;
  bool shadowed = false;
  std::vector<std::string> supporting_files;
  std::string resolved;  // the resolved write path, from the walk or the merge; not sent
};

// The entry for `path`: metadata (links followed), and for kind "skill" the folder's name and the
// front matter of the file read through a 4 MiB cap.
AgentFile read_agent_file(const std::string& path, std::string_view kind, std::string_view provider,
                          std::string_view scope, bool read_only);

// The keys of a skill's front matter: "---" on the first line, key lines, indented continuations and
// ">"/"|" blocks, JSON-quoted or single-quoted values; at most 300 lines.
std::map<std::string, std::string> skill_front_matter(std::string_view text);

// Metadata of a path, links followed: exists (a regular file), size and modified.
struct FileFacts {
  bool exists = false;
  std::uint64_t size = 0;
  std::optional<std::int64_t> modified;
};
FileFacts file_facts(const std::string& path);

// The JSON object of an entry, keys in the page's order, appended to `out`.
void append_agent_file_json(std::string& out, const AgentFile& file);
std::string agent_file_json(const AgentFile& file);

}  // namespace vesk::agents
