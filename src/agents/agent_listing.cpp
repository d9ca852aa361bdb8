#include "agents/agent_listing.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

#include "agents/claude_home.hpp"
#include "agents/claude_projects.hpp"
#include "agents/codex_history.hpp"
#include "agents/codex_scan.hpp"
#include "agents/parallel.hpp"
#include "agents/session_fs.hpp"
#include "agents/session_merge.hpp"
#include "util/parked_threads.hpp"

namespace vesk::agents {

namespace {

// The limit of a list of every session.
constexpr std::size_t kEvery = std::numeric_limits<std::size_t>::max();

// The reading of a listing's changed files on one set of threads, each agent's files largest
// first so that no long file starts last. The Claude files are there from the start; the Codex ones
// arrive through `publish`, possibly while the Claude ones are read (the Codex walk is the slowest
// part of the walk). Codex files go first once there: they arrive late. A thread that finds the
// Claude files taken before the Codex ones arrive waits for them. The thread that reads the last
// Codex file (or `publish`, when there is none to read) then finishes the Codex scan, while the
// others go on with the Claude files.
class BothReaders {
 public:
  explicit BothReaders(ClaudeScan* claude) : claude_(claude) {
    if (claude_ != nullptr) claude_jobs_ = largest_first(claude_->misses(), [&](std::size_t k) { return claude_->miss_size(k); });
    pending_.store(claude_jobs_.size() + 1);
  }

  std::uint64_t claude_bytes() const { return claude_ != nullptr ? claude_->miss_bytes() : 0; }
  std::size_t claude_files() const { return claude_jobs_.size(); }
  std::size_t claude_unsized() const { return claude_ != nullptr ? claude_->unsized() : 0; }

  // Hands over the Codex files (nothing when there is no Codex home); once, from any thread.
  void publish(CodexScan* scan) {
    if (scan != nullptr) codex_jobs_ = largest_first(scan->misses(), [&](std::size_t k) { return scan->miss_size(k); });
    codex_ = scan;
    const bool none = codex_jobs_.empty();
    ready_.store(true, std::memory_order_release);
    ready_.notify_all();
    if (none) finish_codex();
  }

  // Reads until every file is taken; on any number of threads.
  void work() {
    for (;;) {
      const bool ready = ready_.load(std::memory_order_acquire);
      if (ready) {
        if (const std::size_t j = codex_next_.fetch_add(1); j < codex_jobs_.size()) {
          codex_->read(codex_jobs_[j]);
          if (codex_done_.fetch_add(1, std::memory_order_acq_rel) + 1 == codex_jobs_.size()) finish_codex();
          continue;
        }
      }
      if (const std::size_t j = claude_next_.fetch_add(1); j < claude_jobs_.size()) {
        claude_->read(claude_jobs_[j]);
        done(1);
        continue;
      }
      if (ready) return;
      ready_.wait(false, std::memory_order_acquire);
    }
  }

  // Waits until every file is read and the Codex scan finished; the Codex sessions, newest first.
  std::vector<core::SessionSummary> wait_for_all() {
    for (std::size_t left = pending_.load(std::memory_order_acquire); left != 0;
         left = pending_.load(std::memory_order_acquire))
      pending_.wait(left, std::memory_order_acquire);
    return std::move(codex_sessions_);
  }

 private:
  template <class SizeOf>
  static std::vector<std::size_t> largest_first(std::size_t n, const SizeOf& size_of) {
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return size_of(a) > size_of(b); });
    return order;
  }

  void finish_codex() {
    if (codex_ != nullptr) codex_sessions_ = codex_->finish();
    done(1);
  }

  void done(std::size_t n) {
    if (pending_.fetch_sub(n, std::memory_order_acq_rel) == n) pending_.notify_all();
  }

  ClaudeScan* claude_;
  CodexScan* codex_ = nullptr;
  std::vector<std::size_t> claude_jobs_, codex_jobs_;
  std::atomic<std::size_t> claude_next_{0}, codex_next_{0}, codex_done_{0};
  std::atomic<bool> ready_{false};
  // Claude files still to read, and one for the Codex scan until it is finished.
  std::atomic<std::size_t> pending_{0};
  std::vector<core::SessionSummary> codex_sessions_;
};

// Once every file is read: the Claude batches after the first, when it had skipped files, and the
// merge.
std::vector<core::SessionSummary> finish_both(std::optional<NewestClaude>& claude, BothReaders& readers, std::size_t limit) {
  std::vector<core::SessionSummary> mine = readers.wait_for_all();
  if (mine.size() > limit) mine.resize(limit);
  std::vector<std::optional<core::SessionSummary>> theirs;
  if (claude) theirs = claude->finish();
  return merge_newest_first(theirs, mine, limit);
}

// Both agents' changed files read in one pool of threads, then merged. With `claude_read`, the
// Claude files are handed back there, each with the metadata its reading found.
std::vector<core::SessionSummary> read_both(SessionCache& claude_cache, util::ParkedThreads& threads,
                                      std::optional<std::vector<FoundFile>> claude_files,
                                      const std::optional<std::string>& home, const SessionSources& codex_from,
                                      CodexHistory& codex, std::size_t limit,
                                      std::vector<FoundFile>* claude_read = nullptr) {
  std::optional<NewestClaude> claude;
  if (claude_files) claude.emplace(claude_cache, std::move(*claude_files), limit);
  std::optional<CodexScan> scan;
  if (home) scan.emplace(*home, codex_from, codex);
  BothReaders readers(claude ? &claude->first() : nullptr);
  readers.publish(scan ? &*scan : nullptr);
  const std::size_t want = reader_threads(readers.claude_bytes() + (scan ? scan->miss_bytes() : 0),
                                          readers.claude_files() + (scan ? scan->misses() : 0), readers.claude_unsized());
  std::vector<core::SessionSummary> out;
  {
    // The runs are waited for after the merge, so their ends overlap it.
    util::Crew crew;
    threads.lend(want - 1, [&readers] { readers.work(); }, crew);
    readers.work();
    out = finish_both(claude, readers, limit);
  }
  if (claude_read != nullptr && claude) *claude_read = claude->take_first_batch();
  return out;
}

// As `read_both`, with the Codex home walked on a thread of its own while the Claude folders are
// listed and their files read by the threads that listed them; the Codex thread then reads too, and
// lends more readers when the Codex files call for more threads than the Claude ones had.
std::vector<core::SessionSummary> list_both(SessionCache& claude_cache, util::ParkedThreads& threads,
                                      const std::string& projects, const std::string& home, CodexHistory& codex,
                                      std::size_t limit) {
  SessionSources found;
  std::optional<CodexScan> scan;
  std::optional<ClaudeListing> listing;
  std::optional<NewestClaude> claude;
  std::optional<BothReaders> readers;
  std::atomic<std::size_t> claude_threads{0};
  std::atomic<bool> claude_started{false};
  // Waited for before any of the above goes: every run lent below uses them.
  util::Crew crew;
  const std::function<void()> read = [&] { readers->work(); };
  const auto codex_side = [&] {
    find_codex_sources(home, found, true);
    scan.emplace(home, found, codex);
    claude_started.wait(false, std::memory_order_acquire);
    if (!readers) return;  // the Claude side failed and is unwinding
    readers->publish(&*scan);
    const std::size_t running = claude_threads.load() + 1;
    const std::size_t want = reader_threads(readers->claude_bytes() + scan->miss_bytes(),
                                            readers->claude_files() + scan->misses(), readers->claude_unsized());
    if (want > running) threads.lend(want - running, read, crew);
    readers->work();
  };
  const auto claude_side = [&] {
    listing->work();
    claude_started.wait(false, std::memory_order_acquire);
    if (readers) readers->work();
  };
  // One core is the Codex side's.
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t claude_cores = std::max<std::size_t>(1, cores - 1);
  const bool codex_lent = threads.lend(1, codex_side, crew) == 1;
  std::size_t listers = 1;
  try {
    // A list of every session reads or looks up every Claude file anyway: each is looked up as
    // it is read instead of once more beforehand.
    listing.emplace(projects, limit == kEvery);
    // Listing a folder costs little: threads pay off only for many of them.
    constexpr std::size_t kFoldersPerThread = 4;
    const std::size_t wanted = std::min(
        claude_cores, std::max<std::size_t>(1, (listing->folders() + kFoldersPerThread - 1) / kFoldersPerThread));
    listers += threads.lend(wanted - 1, claude_side, crew);
    listing->work();
    claude.emplace(claude_cache, listing->take(), limit);
    readers.emplace(&claude->first());
  } catch (...) {
    // The runs wait for the readers: let them go before the crew waits for them.
    readers.reset();
    claude_started.store(true, std::memory_order_release);
    claude_started.notify_all();
    throw;
  }
  const std::size_t want = std::max<std::size_t>(
      1, std::min(reader_threads(readers->claude_bytes(), readers->claude_files(), readers->claude_unsized()),
                  claude_cores));
  const std::size_t running = listers + (want > listers ? threads.lend(want - listers, read, crew) : 0);
  claude_threads.store(running);
  claude_started.store(true, std::memory_order_release);
  claude_started.notify_all();
  if (!codex_lent) codex_side();
  readers->work();
  // The crew is waited for after the merge, so the runs' ends overlap it.
  return finish_both(claude, *readers, limit);
}

}  // namespace

std::vector<core::SessionSummary> list_agent_sessions(ClaudeState& claude, CodexHistory& codex, std::size_t limit) {
  const auto home = codex_home();
  const auto projects = limit > 0 ? claude_projects_dir() : std::nullopt;
  if (projects && home) return list_both(claude.sessions, claude.readers, *projects, *home, codex, limit);
  SessionSources found;
  std::optional<std::vector<FoundFile>> claude_files;
  if (projects) claude_files = limit == kEvery ? claude_session_names(*projects) : claude_session_files(*projects);
  else if (home) find_codex_sources(*home, found, false);
  return read_both(claude.sessions, claude.readers, std::move(claude_files), home, found, codex, limit);
}

std::shared_ptr<const std::vector<core::SessionSummary>> all_agent_sessions(ClaudeState& claude, CodexHistory& codex) {
  // Changes the watch cannot see (another machine writing a shared folder, a write through a link
  // from elsewhere) are found by listing the folders again at least this often.
  constexpr auto kRelist = std::chrono::seconds(1);
  MergedSessions& merged = claude.merged;
  SessionSources now;
  now.claude_projects = claude_projects_dir();
  const auto home = codex_home();
  const auto started = std::chrono::steady_clock::now();
  if (merged.list && merged.watch && merged.sources.claude_projects == now.claude_projects &&
      merged.sources.codex_home == home && started - merged.found_at < kRelist && !folder_watch_fired(*merged.watch)) {
    if (home) codex.warnings = merged.codex_warnings;
    return merged.list;
  }

  // Each folder is watched before it is listed, so a change after its listing fires the watch.
  std::unique_ptr<util::Fd> watch = open_folder_watch();
  std::mutex watch_mutex;
  const FolderFn watch_folder_of = [&](const std::string& folder) {
    std::lock_guard<std::mutex> hold(watch_mutex);
    if (watch && !watch_folder(*watch, folder)) watch.reset();
  };
  // As in a listing, the Codex walk runs on one of the threads that list the Claude folders. With no
  // list to compare with, the Claude files are found by name alone and looked up as they are read.
  const auto walk_codex = [&](bool beside) { find_codex_sources(*home, now, beside, watch_folder_of); };
  const bool first = !merged.list;
  std::vector<FoundFile> unlisted;
  if (now.claude_projects) {
    const std::function<void()> beside = home ? std::function<void()>([&] { walk_codex(true); }) : nullptr;
    if (first) {
      unlisted = claude_session_names(*now.claude_projects, watch_folder_of, beside);
    } else {
      for (auto& f : claude_session_files(*now.claude_projects, watch_folder_of, beside))
        now.claude.push_back(source_file(std::move(f.path), f.meta));
    }
  } else if (home) {
    walk_codex(false);
  }
  merged.watch = std::move(watch);
  merged.found_at = started;
  if (merged.list && merged.sources == now) {
    // What this listing's Codex scan would have left.
    if (home) codex.warnings = merged.codex_warnings;
    return merged.list;
  }

  std::optional<std::vector<FoundFile>> files;
  if (now.claude_projects && first) {
    files = std::move(unlisted);
  } else if (now.claude_projects) {
    files.emplace();
    files->reserve(now.claude.size());
    for (const auto& f : now.claude) files->push_back(FoundFile{f.path, file_meta(f)});
  }
  std::vector<FoundFile> read;
  merged.list = std::make_shared<const std::vector<core::SessionSummary>>(
      read_both(claude.sessions, claude.readers, std::move(files), home, now, codex, kEvery, first ? &read : nullptr));
  // A first list's Claude sources: the files whose metadata their reading found, in listing order.
  for (auto& f : read) {
    if (f.has_meta) now.claude.push_back(source_file(std::move(f.path), f.meta));
  }
  if (home) merged.codex_warnings = codex.warnings;
  merged.sources = std::move(now);
  return merged.list;
}

}  // namespace vesk::agents
