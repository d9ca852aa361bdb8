#pragma once
// The session search index: sessions_fts holds each session's text, session_index the file state
// it was taken from. Brought up to date at every search with a term; the caller holds the db,
// claude and codex mutexes.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <string_view>
#include <unordered_map>

#include "agents/session_records.hpp"
#include "core/error.hpp"
#include "store/search_hit.hpp"

namespace vesk::store {

class Db;

// The listed sessions by file: views into the list given to the refresh, which must outlive it.
using LiveSessions = std::unordered_map<std::string_view, const agents::SessionSummary*>;
// The text indexed for a session (at most 32,768 bytes).
using SessionTextFn = std::function<std::string(const agents::SessionSummary&)>;

// Re-indexes new and changed sessions, drops rows of files no longer listed; returns the listed
// sessions by file. The first failing statement ends it; what was written before stays.
[[nodiscard]] Result<LiveSessions> refresh_session_index(Db& db, const std::vector<agents::SessionSummary>& sessions,
                                                         const SessionTextFn& text_of);

// Up to `limit` session hits for the match text, best first, with project ids attached.
[[nodiscard]] Result<std::vector<SearchHit>> session_index_hits(Db& db, const LiveSessions& live, const std::string& match,
                                                                std::uint32_t limit);

// The (id, path) pairs of projects whose data is an object with a string "path", in order.
std::vector<std::pair<std::string, std::string>> project_paths(const std::vector<std::pair<std::string, std::string>>& rows);

// Sets projectId on hits whose session cwd is a live, unsealed project's folder.
[[nodiscard]] Status attach_project_ids(Db& db, std::vector<SearchHit>& hits);

}  // namespace vesk::store
