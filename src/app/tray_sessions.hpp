#pragma once
// The tray's short list of resumable agent sessions.

#include <vector>

#include "core/app.hpp"
#include "core/session_records.hpp"

namespace vesk::app {

// At most three entries from the sessions newest first: archived and spawned sessions are skipped;
// each of the first three left uses a place even when its folder is empty and it is dropped.
std::vector<core::RecentSession> recent_session_entries(const std::vector<core::SessionSummary>& sessions);

}  // namespace vesk::app
