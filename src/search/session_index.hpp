#pragma once
// The session search index: sessions_fts holds each session's text, session_index the file state
// it was taken from. Brought up to date at every search with a term.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <string_view>
#include <unordered_map>

#include "core/error.hpp"
#include "core/session_records.hpp"
#include "store/search_hit.hpp"

namespace vesk::core {
class Db;
}

namespace vesk::search {

// The listed sessions by file: views into the list given to the refresh, which must outlive it.
using LiveSessions = std::unordered_map<std::string_view, const core::SessionSummary*>;
// The text indexed for a session (at most 32,768 bytes).
using SessionTextFn = std::function<std::string(const core::SessionSummary&)>;

// Runs the function on the connection, under the db mutex when there is one.
using WithDb = std::function<Status(const std::function<Status(core::Db&)>&)>;

// Re-indexes new and changed sessions, drops rows of files no longer listed; returns the listed
// sessions by file. Texts are read with no lock held and written in short transactions, each in a
// `with_db` of its own, so other commands wait for one batch at most. Refreshes run one at a time
// (a mutex taken before db). The first failing write ends it; batches written before it stay.
[[nodiscard]] Result<LiveSessions> refresh_session_index(const WithDb& with_db,
                                                         const std::vector<core::SessionSummary>& sessions,
                                                         const SessionTextFn& text_of);
// The same on a connection the caller holds.
[[nodiscard]] Result<LiveSessions> refresh_session_index(core::Db& db, const std::vector<core::SessionSummary>& sessions,
                                                         const SessionTextFn& text_of);

// Up to `limit` session hits for the match text, best first, with project ids attached.
[[nodiscard]] Result<std::vector<store::SearchHit>> session_index_hits(core::Db& db, const LiveSessions& live, const std::string& match,
                                                                std::uint32_t limit);

// The (id, path) pairs of projects whose data is an object with a string "path", in order.
std::vector<std::pair<std::string, std::string>> project_paths(const std::vector<std::pair<std::string, std::string>>& rows);

// Sets projectId on hits whose session cwd is a live, unsealed project's folder.
[[nodiscard]] Status attach_project_ids(core::Db& db, std::vector<store::SearchHit>& hits);

}  // namespace vesk::search
