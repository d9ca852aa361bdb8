#include "agents/codex_history.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "agents/cache_inserts.hpp"
#include "agents/capped_lines.hpp"
#include "agents/claude_home.hpp"
#include "agents/claude_projects.hpp"
#include "agents/codex_parser.hpp"
#include "agents/parallel.hpp"
#include "agents/session_fs.hpp"
#include "agents/session_merge.hpp"
#include "agents/session_text.hpp"
#include "core/file_system.hpp"
#include "platform/program_lookup.hpp"
#include "util/parked_threads.hpp"
#include "util/path.hpp"

namespace vesk::agents {

namespace {

constexpr std::size_t kIndexBuffer = 8 * 1024;
constexpr std::size_t kMaxLine = 4 * 1024 * 1024;
constexpr std::uint64_t kMaxRead = 128ull * 1024 * 1024;
constexpr std::size_t kMaxTitles = 30000;
constexpr std::size_t kWalkBudget = 30000;
constexpr int kMaxDepth = 5;
// The limit of a list of every session.
constexpr std::size_t kEvery = std::numeric_limits<std::size_t>::max();

bool inside(const std::string& file, const std::string& folder) {
  if (folder == "/") return file.size() > 1 && file[0] == '/';
  return file.size() > folder.size() + 1 && file.compare(0, folder.size(), folder) == 0 && file[folder.size()] == '/';
}

// The canonical roots, "sessions" first; a root that cannot be resolved is left out.
std::vector<std::string> canonical_roots(const std::string& home) {
  std::vector<std::string> out;
  for (const char* root : {"sessions", "archived_sessions"}) {
    if (auto c = core::canonical_path(util::join_path(home, root))) out.push_back(std::move(*c));
  }
  return out;
}

// The checks of a session file on its canonical path, whose metadata is `meta`; the metadata when
// they pass.
Result<FileMeta> check_canonical(const std::vector<std::string>& roots, const std::string& canonical,
                                 const std::optional<FileMeta>& meta) {
  const std::string_view name = util::file_name_of(canonical);
  const auto stem = util::file_stem_of(canonical);
  if (!stem || name.substr(stem->size() + 1) != "jsonl" || !meta || !meta->is_file)
    return fail_message("That isn't a Codex session file.");
  for (const auto& root : roots) {
    if (inside(canonical, root)) return *meta;
  }
  return fail_message("That file is outside Codex history.");
}

Result<std::string> check_with_roots(const std::vector<std::string>& roots, const std::string& path) {
  auto canonical = core::canonical_path(path);
  if (!canonical) return fail(canonical.error());
  if (auto ok = check_canonical(roots, *canonical, stat_path(*canonical)); !ok) return fail(ok.error());
  return *canonical;
}

std::optional<std::string> string_member(const nlohmann::json& j, const char* key, bool& present) {
  auto it = j.find(key);
  present = it != j.end();
  if (!present || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::unordered_map<std::string, std::string> read_titles(const std::string& home, std::vector<std::string>& warnings) {
  std::unordered_map<std::string, std::string> titles;
  const std::string path = util::join_path(home, "session_index.jsonl");
  if (!stat_path(path)) return titles;
  auto fd = open_counted(path);
  if (!fd) {
    warnings.emplace_back("Codex session titles could not be read.");
    return titles;
  }
  CappedLineReader reader(*fd, kIndexBuffer, kMaxLine, kMaxRead);
  for (;;) {
    auto raw = reader.next();
    if (!raw) {
      warnings.emplace_back("Codex session titles could not be read.");
      break;
    }
    if (!*raw) break;
    const std::string_view line = trim_ascii_ws(**raw);
    const auto j = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
    if (!j.is_object()) continue;
    bool present = false;
    auto id = string_member(j, "id", present);
    if (!present) id = string_member(j, "session_id", present);
    auto title = string_member(j, "thread_name", present);
    if (!present) title = string_member(j, "title", present);
    if (!id || !title || titles.size() >= kMaxTitles) continue;
    titles[take_chars(*id, 200)] = take_chars(*title, 200);
  }
  return titles;
}

struct Found {
  std::string path;
  bool archived;
  std::optional<FileMeta> meta;  // with `look_up`: looked up in its folder as it was listed
};

// Depth first through one root with an explicit stack; links are never followed.
void walk_root(const std::string& root, bool archived, bool look_up, std::size_t& budget, std::vector<Found>& found,
               std::vector<std::string>& warnings, const FolderFn& before_listing) {
  if (!stat_path(root)) return;
  std::vector<std::pair<std::string, int>> stack{{root, 0}};
  while (!stack.empty()) {
    auto [folder, depth] = std::move(stack.back());
    stack.pop_back();
    if (before_listing) before_listing(folder);
    auto listed = ListedFolder::open(folder);
    if (!listed) {
      warnings.push_back("Codex history could not be read: " + folder);
      continue;
    }
    for (auto& e : listed->entries) {
      if (budget == 0) break;
      --budget;
      unsigned char type = e.type;
      if (type == DT_UNKNOWN) {
        struct stat st{};
        if (::lstat(e.path.c_str(), &st) != 0) continue;
        type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
      }
      if (type == DT_LNK) continue;
      if (type == DT_DIR) {
        if (depth <= kMaxDepth) stack.emplace_back(std::move(e.path), depth + 1);
        continue;
      }
      const auto stem = util::file_stem_of(e.name);
      if (stem && std::string_view(e.name).substr(stem->size() + 1) == "jsonl")
        found.push_back({std::move(e.path), archived, look_up ? listed->stat(e.name) : std::nullopt});
    }
  }
}

bool newer_first(const core::SessionSummary& a, const core::SessionSummary& b) {
  if (a.updated_at != b.updated_at) return a.updated_at > b.updated_at;
  return a.file < b.file;
}

struct Visit {
  const core::SourceFile* file;
  FileMeta meta;
  const core::CachedSession* hit = nullptr;
  std::optional<Result<std::optional<core::SessionSummary>>> parsed;
};

// The walk of a Codex home: its titles file and every session file that passes the checks, by
// canonical path, with the walk's own warnings. Reads no file. `beside`: other listing shares the
// cores with the walk, which then looks each file up inside the folder it lists; alone, the walk
// only lists, and the files are looked up on several threads once it is done.
void find_codex_sources(const std::string& home, core::SessionSources& into, bool beside,
                        const FolderFn& before_listing = {}) {
  into.codex_home = home;
  if (before_listing) before_listing(home);
  const std::string titles = util::join_path(home, "session_index.jsonl");
  if (auto meta = stat_path(titles)) into.codex_titles = source_file(titles, *meta);
  auto& warnings = into.codex_walk_warnings;

  std::size_t budget = kWalkBudget;
  std::vector<Found> found;
  walk_root(util::join_path(home, "sessions"), false, beside, budget, found, warnings, before_listing);
  walk_root(util::join_path(home, "archived_sessions"), true, beside, budget, found, warnings, before_listing);
  if (budget == 0) warnings.emplace_back("Codex history scan reached its file limit.");

  const auto roots = canonical_roots(home);
  // The walk follows no links, so below a root a file's canonical path is the root's own followed
  // by the same components: one resolution per root instead of one per file.
  const std::string walked[2] = {util::join_path(home, "sessions"), util::join_path(home, "archived_sessions")};
  std::optional<std::string> resolved[2];
  for (int r = 0; r < 2; ++r) {
    if (auto c = core::canonical_path(walked[r])) resolved[r] = std::move(*c);
  }
  // Such a file is the one the walk looked up in its folder (when it did); any other is resolved
  // and looked up on its own. Each file is checked into its own slot.
  struct Checked {
    std::string canonical;
    std::optional<FileMeta> meta;
    bool resolved = false;
  };
  std::vector<Checked> checked(found.size());
  const auto check = [&](std::size_t i) {
    const Found& f = found[i];
    const int r = f.archived ? 1 : 0;
    Checked& c = checked[i];
    if (resolved[r] && f.path.size() > walked[r].size() && f.path.compare(0, walked[r].size(), walked[r]) == 0 &&
        f.path[walked[r].size()] == '/') {
      c.canonical = *resolved[r] + f.path.substr(walked[r].size());
      c.meta = beside ? f.meta : stat_path(c.canonical);
    } else if (auto canonical = core::canonical_path(f.path)) {
      c.canonical = std::move(*canonical);
      c.meta = stat_path(c.canonical);
    } else {
      return;
    }
    c.resolved = true;
  };
  constexpr std::size_t kFilesPerThread = 128;
  const std::size_t threads = beside ? 1
                                     : std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()),
                                                             (found.size() + kFilesPerThread - 1) / kFilesPerThread);
  util::run_parallel(found.size(), std::max<std::size_t>(threads, 1), check);
  std::unordered_set<std::string> seen;
  for (std::size_t i = 0; i < found.size(); ++i) {
    Checked& c = checked[i];
    if (!c.resolved) continue;
    const auto meta = check_canonical(roots, c.canonical, c.meta);
    if (!meta || insert_seen_path(seen, c.canonical)) continue;
    core::SourceFile file = source_file(std::move(c.canonical), *meta);
    file.archived = found[i].archived;
    into.codex.push_back(std::move(file));
  }
}

// The sessions of the files `from` found, in steps so that the reading can share a pool with the
// Claude one: made, it replaces the warnings, reads the titles and takes the cached results;
// `read(k)` parses the k-th changed file and stores what it gave in the cache (any thread, each k
// once); `finish` prunes the cache to the files found and gives the sessions.
class CodexScan {
 public:
  CodexScan(const std::string& home, const core::SessionSources& from, core::CodexHistory& codex)
      : codex_(codex), inserts_(codex.sessions) {
    codex.warnings.clear();
    titles_ = read_titles(home, codex.warnings);
    codex.warnings.insert(codex.warnings.end(), from.codex_walk_warnings.begin(), from.codex_walk_warnings.end());
    visits_.reserve(from.codex.size());
    for (const auto& f : from.codex) {
      seen_.insert(f.path);
      Visit v{&f, file_meta(f)};
      auto it = codex.sessions.find(f.path);
      if (it != codex.sessions.end() && Fingerprint{it->second.mtime_ms, it->second.size} == file_fingerprint(v.meta))
        v.hit = &it->second;
      visits_.push_back(std::move(v));
    }
    for (std::size_t i = 0; i < visits_.size(); ++i) {
      if (visits_[i].hit == nullptr) {
        misses_.push_back(i);
        miss_bytes_ += visits_[i].meta.size;
      }
    }
    // Room for every entry the readers add, so that none of them rehashes the cache.
    codex.sessions.reserve(codex.sessions.size() + misses_.size());
  }

  std::size_t misses() const { return misses_.size(); }
  std::uint64_t miss_size(std::size_t k) const { return visits_[misses_[k]].meta.size; }
  std::uint64_t miss_bytes() const { return miss_bytes_; }
  // The parse and the cache's copy of its result, on the caller's thread. A hit's entry is never
  // under the path of a miss, so what the readers store leaves the hits' entries as they were.
  void read(std::size_t k) {
    Visit& v = visits_[misses_[k]];
    v.parsed = read_codex_summary(v.file->path, v.file->archived);
    if (*v.parsed) inserts_.put(v.file->path, core::CachedSession{v.meta.mtime_ms, v.meta.size, **v.parsed});
  }

  std::vector<core::SessionSummary> finish() {
    inserts_.finish();
    auto& warnings = codex_.warnings;
    std::vector<core::SessionSummary> out;
    out.reserve(visits_.size());
    for (auto& v : visits_) {
      if (v.meta.size > kMaxRead) warnings.push_back("Codex history read is limited to 128 MiB: " + v.file->path);
      std::optional<core::SessionSummary> summary;
      if (v.hit != nullptr) {
        summary = v.hit->summary;
      } else if (!*v.parsed) {
        warnings.push_back("Codex session could not be read: " + v.file->path);
        continue;
      } else {
        summary = std::move(**v.parsed);
      }
      if (!summary) continue;
      if (auto t = titles_.find(summary->id); t != titles_.end()) summary->title = t->second;
      out.push_back(std::move(*summary));
    }
    std::erase_if(codex_.sessions, [&](const auto& entry) { return !seen_.contains(entry.first); });
    std::sort(out.begin(), out.end(), newer_first);
    return out;
  }

 private:
  core::CodexHistory& codex_;
  CacheInserts inserts_;  // the readers store their entries
  std::unordered_map<std::string, std::string> titles_;
  std::unordered_set<std::string_view> seen_;
  std::vector<Visit> visits_;
  std::vector<std::size_t> misses_;
  std::uint64_t miss_bytes_ = 0;
};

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
std::vector<core::SessionSummary> read_both(core::SessionCache& claude_cache, util::ParkedThreads& threads,
                                      std::optional<std::vector<FoundFile>> claude_files,
                                      const std::optional<std::string>& home, const core::SessionSources& codex_from,
                                      core::CodexHistory& codex, std::size_t limit,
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
std::vector<core::SessionSummary> list_both(core::SessionCache& claude_cache, util::ParkedThreads& threads,
                                      const std::string& projects, const std::string& home, core::CodexHistory& codex,
                                      std::size_t limit) {
  core::SessionSources found;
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

std::optional<std::string> codex_home_from(const char* codex_home_env, const std::optional<std::string>& profile) {
  if (codex_home_env != nullptr && *codex_home_env != '\0') return std::string(codex_home_env);
  if (profile) return util::join_path(*profile, ".codex");
  return std::nullopt;
}

std::optional<std::string> codex_home() { return codex_home_from(std::getenv("CODEX_HOME"), profile_dir()); }

std::optional<std::string> find_codex_cli() {
  if (auto hit = platform::find_on_path("codex")) return hit;
  if (auto profile = profile_dir()) {
    const std::string local = util::join_path(*profile, ".local/bin/codex");
    if (auto meta = stat_path(local); meta && meta->is_file) return local;
  }
  return std::nullopt;
}

Result<std::string> check_codex_session_path(const std::string& home, const std::string& path) {
  return check_with_roots(canonical_roots(home), path);
}

bool insert_seen_path(std::unordered_set<std::string>& seen, const std::string& path) { return !seen.insert(path).second; }

std::vector<core::SessionSummary> list_agent_sessions(core::ClaudeState& claude, core::CodexHistory& codex, std::size_t limit) {
  const auto home = codex_home();
  const auto projects = limit > 0 ? claude_projects_dir() : std::nullopt;
  if (projects && home) return list_both(claude.sessions, claude.readers, *projects, *home, codex, limit);
  core::SessionSources found;
  std::optional<std::vector<FoundFile>> claude_files;
  if (projects) claude_files = limit == kEvery ? claude_session_names(*projects) : claude_session_files(*projects);
  else if (home) find_codex_sources(*home, found, false);
  return read_both(claude.sessions, claude.readers, std::move(claude_files), home, found, codex, limit);
}

std::shared_ptr<const std::vector<core::SessionSummary>> all_agent_sessions(core::ClaudeState& claude, core::CodexHistory& codex) {
  // Changes the watch cannot see (another machine writing a shared folder, a write through a link
  // from elsewhere) are found by listing the folders again at least this often.
  constexpr auto kRelist = std::chrono::seconds(1);
  core::MergedSessions& merged = claude.merged;
  core::SessionSources now;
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
