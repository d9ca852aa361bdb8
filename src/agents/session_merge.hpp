#pragma once
// The merged session list's order: both agents' summaries as one list.

#include <cstddef>
#include <optional>
#include <vector>

#include "core/session_records.hpp"

namespace vesk::agents {

// Both lists as one, newest first (ties by file ascending, then Claude's first), at most `limit`:
// the Claude results in their order (nothing for a skipped file), then the Codex sessions. The
// summaries are moved out of both.
std::vector<core::SessionSummary> merge_newest_first(std::vector<std::optional<core::SessionSummary>>& claude,
                                               std::vector<core::SessionSummary>& codex, std::size_t limit);

}  // namespace vesk::agents
