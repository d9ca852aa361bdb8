#pragma once
// Turning one Claude Code transcript into a session summary, cheaply and cached by fingerprint.

#include <optional>
#include <string>
#include <vector>

#include "agents/cache_inserts.hpp"
#include "agents/session_caches.hpp"
#include "agents/session_fs.hpp"
#include "core/session_records.hpp"

namespace vesk::agents {

// Reads one transcript: nothing ("skipped") when it holds no user prompt or cannot be read. The
// fingerprint is the caller's metadata of the file. Pure apart from file reads; any thread.
std::optional<core::SessionSummary> read_claude_summary(const std::string& path, const FileMeta& meta);

// The cached summary of a file, re-read only when its modified time or size changed. A file whose
// metadata cannot be read gives nothing and is not cached. Caller holds the Claude mutex.
std::optional<core::SessionSummary> scan_claude_session(SessionCache& cache, const std::string& path);

// A file found by a listing, with its metadata. A file found by name alone has none (`has_meta`
// false) until it is read: its reading looks the metadata up, on the open descriptor when it opens
// it, and stores it here; `has_meta` stays false when it cannot be read, as a listing leaves out a
// file whose metadata it cannot read.
struct FoundFile {
  std::string path;
  FileMeta meta;
  bool has_meta = true;
};

// `scan_claude_sessions` in steps, so that its reading can share a pool with other reading: made
// over the files, it takes the cached results; `read(k)` reads the k-th file that missed and stores
// what it gave in the cache (any thread, each k once); `finish` gives the results in order. A file
// found by name alone always misses: its reading compares the metadata it finds with a cached
// entry's before it reads the file.
class ClaudeScan {
 public:
  ClaudeScan(SessionCache& cache, std::vector<FoundFile>& files);
  ClaudeScan(const ClaudeScan&) = delete;
  ClaudeScan& operator=(const ClaudeScan&) = delete;
  std::size_t misses() const { return misses_.size(); }
  // The size a listing found (0 for a file found by name alone).
  std::uint64_t miss_size(std::size_t k) const { return (*files_)[misses_[k]].meta.size; }
  std::uint64_t miss_bytes() const { return miss_bytes_; }
  // How many of the misses are files found by name alone, of unknown size.
  std::size_t unsized() const { return unsized_; }
  void read(std::size_t k);
  std::vector<std::optional<core::SessionSummary>> finish();

 private:
  SessionCache* cache_;
  // The readers store their entries: the copying and hashing are spread over them instead of left
  // to the caller once they are done.
  CacheInserts inserts_;
  std::vector<FoundFile>* files_;
  std::vector<std::optional<core::SessionSummary>> out_;
  std::vector<std::size_t> misses_;
  // For each miss found by name alone, its cached entry (none when there is none, or for a listed
  // file).
  std::vector<const CachedSession*> cached_;
  std::uint64_t miss_bytes_ = 0;
  std::size_t unsized_ = 0;
};

// Brings the cache up to date for `files` (reading the changed ones on several threads when there
// are many) and returns their results in the same order. Caller holds the Claude mutex.
std::vector<std::optional<core::SessionSummary>> scan_claude_sessions(SessionCache& cache, std::vector<FoundFile> files);

}  // namespace vesk::agents
