#pragma once
// The Codex side of a listing, for the listing alone (agent_listing.cpp): the walk of a Codex home
// and the reading of the session files it found, in steps that can share a pool of threads.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "agents/cache_inserts.hpp"
#include "agents/claude_projects.hpp"
#include "agents/session_caches.hpp"
#include "agents/session_fs.hpp"
#include "core/error.hpp"
#include "core/session_records.hpp"

namespace vesk::agents {

// The walk of a Codex home: its titles file and every session file that passes the checks, by
// canonical path, with the walk's own warnings. Reads no file. `beside`: other listing shares the
// cores with the walk, which then looks each file up inside the folder it lists; alone, the walk
// only lists, and the files are looked up on several threads once it is done.
void find_codex_sources(const std::string& home, SessionSources& into, bool beside,
                        const FolderFn& before_listing = {});

// The sessions of the files `from` found, in steps so that the reading can share a pool with the
// Claude one: made, it replaces the warnings, reads the titles and takes the cached results;
// `read(k)` parses the k-th changed file and stores what it gave in the cache (any thread, each k
// once); `finish` prunes the cache to the files found and gives the sessions.
class CodexScan {
 public:
  // Replaces the warnings, reads the titles and takes the cached results. The caller holds the
  // Codex mutex until `finish`.
  CodexScan(const std::string& home, const SessionSources& from, CodexHistory& codex);

  std::size_t misses() const { return misses_.size(); }
  std::uint64_t miss_size(std::size_t k) const { return visits_[misses_[k]].meta.size; }
  std::uint64_t miss_bytes() const { return miss_bytes_; }
  // The parse and the cache's copy of its result, on the caller's thread. A hit's entry is never
  // under the path of a miss, so what the readers store leaves the hits' entries as they were.
  void read(std::size_t k);
  // Prunes the cache to the files found; the sessions, newest first.
  std::vector<core::SessionSummary> finish();

 private:
  struct Visit {
    const SourceFile* file;
    FileMeta meta;
    const CachedSession* hit = nullptr;
    std::optional<Result<std::optional<core::SessionSummary>>> parsed;
  };

  CodexHistory& codex_;
  CacheInserts inserts_;  // the readers store their entries
  std::unordered_map<std::string, std::string> titles_;
  std::unordered_set<std::string_view> seen_;
  std::vector<Visit> visits_;
  std::vector<std::size_t> misses_;
  std::uint64_t miss_bytes_ = 0;
};

}  // namespace vesk::agents
