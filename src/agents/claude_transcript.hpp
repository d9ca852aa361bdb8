#pragma once
// Reading one Claude Code session back as user, assistant, tool and summary entries.

#include <cstddef>
#include <string>

#include "core/error.hpp"
#include "core/session_records.hpp"

namespace vesk::agents {

struct ClaudeLine;

// The last `limit` entries of a session file inside the Claude projects folder, with the count of
// all. Fails with "Claude's folder wasn't found.", the system's text when a path cannot be
// resolved or opened, or "That isn't a Claude session file.". Takes no lock.
[[nodiscard]] Result<core::Transcript> read_claude_transcript(const std::string& path, std::size_t limit);

// The one-line text of a tool call: its most telling input value, else "{n} to-dos", else "".
std::string tool_summary(const ClaudeLine& line, std::size_t part_index);

}  // namespace vesk::agents
