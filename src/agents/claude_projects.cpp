/*
 * Finds session files in the project folders, matches working folders to project folders, and
 * builds session lists, counts and an overview from them. Listing comes first and yields files
 * with or without metadata; the scanner then turns files into summaries, with a session cache
 * passed along. A working folder is matched by encoded name, and by the folder recorded in the
 * transcripts when no name fits. Folder listing can be spread over threads, where each folder has
 * its own result slot so that the order stays that of the listing.
 */
#include "agents/claude_projects.hpp"

#include <algorithm>
#include <cstring>
#include <thread>

#include "agents/claude_home.hpp"
#include "agents/claude_line.hpp"
#include "agents/claude_scanner.hpp"
#include "agents/parallel.hpp"
#include "agents/project_folder.hpp"
#include "agents/session_fs.hpp"
#include "agents/session_text.hpp"
#include "util/unicode.hpp"

namespace vesk::agents {

namespace {

// Folds A to Z only, which is enough here because an encoded name consists of ASCII letters,
// digits and "-". Equal sizes are needed before `b` is indexed by `a`'s length.
bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Session files of one folder with readable metadata, in listing order; nothing when the folder
// cannot be listed.
std::optional<std::vector<FoundFile>> session_files(const std::string& folder) {
  auto entries = list_files_with_meta(folder, is_claude_session_file);
  if (!entries) return std::nullopt;
  std::vector<FoundFile> out;
  out.reserve(entries->size());
  for (auto& [path, meta] : *entries) out.push_back(FoundFile{std::move(path), meta});
  return out;
}

// The same by name alone: every entry with a session file's name, whatever it is.
std::optional<std::vector<FoundFile>> session_names(const std::string& folder) {
  auto entries = list_dir(folder);
  if (!entries) return std::nullopt;
  std::vector<FoundFile> out;
  out.reserve(entries->size());
  for (auto& e : *entries) {
    // No file is stat'ed, so the metadata is blank and flagged as missing. `NewestClaude` looks at
    // `has_meta` before it sorts by time.
    if (is_claude_session_file(e.path)) out.push_back(FoundFile{std::move(e.path), FileMeta{}, false});
  }
  return out;
}

// Every file `of_folder` finds in the project folders, in listing order; see
// `claude_session_files`.
std::vector<FoundFile> session_files_under(const std::string& projects, const FolderFn& before_listing,
                                           const std::function<void()>& beside,
                                           std::optional<std::vector<FoundFile>> (*of_folder)(const std::string&)) {
  // Called for the parent folder first, then for each project folder just before that one is
  // listed. The later calls come from the parallel jobs, so the callback must stand being run from
  // several threads.
  if (before_listing) before_listing(projects);
  const auto folders = list_subfolders(projects);
  // Job 0 is `beside`; job k lists folder k - 1 into its own slot, so the order is the listing's.
  std::vector<std::vector<FoundFile>> found(folders.size());
  // Without `beside` the numbering starts at 1. Three folders make jobs 0 to 3 with it, and three
  // jobs without it, where j = 0 becomes k = 1 and lists folder 0.
  const std::size_t first = beside ? 0 : 1;
  const std::size_t jobs = folders.size() + 1 - first;
  // Listing and stat'ing a folder costs little: threads pay off only for many of them.
  constexpr std::size_t kFoldersPerThread = 4;
  // Rounds up to one thread per four jobs, so 9 jobs ask for 3. `hardware_concurrency` may return
  // 0, hence the lower bound of 1.
  const std::size_t threads =
      std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), (jobs + kFoldersPerThread - 1) / kFoldersPerThread);
  // Asks for two threads when `beside` runs along with at least one folder: 4 jobs alone would ask
  // for one thread, and the listing would then have to share it with `beside`.
  util::run_parallel(jobs, std::max<std::size_t>(threads, beside && jobs > 1 ? 2 : 1), [&](std::size_t j) {
    const std::size_t k = j + first;
    if (k == 0) return beside();
    const auto& d = folders[k - 1];
    if (before_listing) before_listing(d.path);
    // A folder that cannot be listed leaves its slot empty and adds nothing to the result.
    if (auto files = of_folder(d.path)) found[k - 1] = std::move(*files);
  });
  std::vector<FoundFile> all;
  for (auto& files : found) {
    for (auto& f : files) all.push_back(std::move(f));
  }
  return all;
}

// The stable sort leaves files with equal times in listing order.
void newest_first(std::vector<FoundFile>& files) {
  std::stable_sort(files.begin(), files.end(),
                   [](const FoundFile& a, const FoundFile& b) { return a.meta.mtime_ms > b.meta.mtime_ms; });
}

void newest_first(std::vector<core::SessionSummary>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const core::SessionSummary& a, const core::SessionSummary& b) { return a.updated_at > b.updated_at; });
}

// Limits on the search for a recorded working folder: the first 60 lines of at most 3 files per
// project folder.
constexpr std::size_t kCwdBuffer = 8 * 1024;
constexpr int kCwdLines = 60;
constexpr std::size_t kCwdFiles = 3;

std::optional<std::string> cwd_in_file(const std::string& path, ClaudeLineParser& parser) {
  auto reader = open_lines(path, kCwdBuffer);
  if (!reader) return std::nullopt;
  for (int n = 0; n < kCwdLines; ++n) {
    auto line = util::next_line(**reader);
    if (!line) break;
    // A byte search is much cheaper than a parse, so lines without the key are skipped early. The
    // pattern is 7 bytes long, so shorter lines cannot hold it. A hit may lie in a nested object;
    // the parse decides, as it reads "cwd" from the top level only.
    if (line->size() <= 6 || ::memmem(line->data(), line->size(), "\"cwd\":\"", 7) == nullptr) continue;
    // Counts the reader's tail padding as readable, which can spare the parser a copy of the line.
    auto parsed = parser.parse(*line, line->size() + util::LineReader::kTailPadding);
    if (parsed && parsed->is_object && parsed->cwd) return parsed->cwd;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> project_cwd(ProjectCwdCache& cache, const std::string& folder) {
  const auto meta = stat_path(folder);
  // A cached answer is used as long as the folder's modification time is the same; 0 stands for a
  // folder that cannot be stat'ed.
  const std::int64_t key = meta ? meta->mtime_ms : 0;
  if (auto it = cache.find(folder); it != cache.end() && it->second.folder_mtime_ms == key) return it->second.cwd;
  auto files = session_files(folder);
  // Returns before the cache is written, so a failed listing is tried again on the next call.
  if (!files) return std::nullopt;
  newest_first(*files);
  ClaudeLineParser parser;
  std::optional<std::string> answer;
  // Goes from newest to oldest and stops at the first file that names a folder.
  for (std::size_t i = 0; i < files->size() && i < kCwdFiles && !answer; ++i) answer = cwd_in_file((*files)[i].path, parser);
  // An empty answer is stored too, so a folder whose transcripts name none is not read again at
  // each call.
  cache[folder] = ProjectCwd{key, answer};
  return answer;
}

std::vector<std::string> claude_project_dirs(ProjectCwdCache& cache, std::string_view cwd) {
  std::vector<std::string> out;
  const auto projects = claude_projects_dir();
  if (!projects) return out;
  const auto subfolders = list_subfolders(*projects);
  // The typed folder's name first, then the resolved folder's (Claude names it by the physical
  // one); only a Windows folder's name ignores case.
  const ProjectFolder folder(cwd);
  const bool any_case = is_windows_path(cwd);
  std::vector<std::string> names{encode_project_dir(cwd)};
  // A second key is there only when the folder has another form to try.
  if (folder.keys().size() > 1) names.push_back(encode_project_dir(folder.keys()[1]));
  for (const auto& encoded : names) {
    for (const auto& d : subfolders) {
      // Skips names that are not valid UTF-8; the search by recorded folder below still considers
      // them.
      if (!util::is_valid_utf8(d.name)) continue;
      if (any_case ? ascii_iequal(d.name, encoded) : d.name == encoded) out.push_back(d.path);
    }
    // A match on the first name keeps the second from being tried, and any match by name spares
    // the search below, which may have to open transcripts.
    if (!out.empty()) return out;
  }
  // Reached when no name fits: each project folder is judged by the working folder its transcripts
  // record.
  for (const auto& d : subfolders) {
    auto recorded = project_cwd(cache, d.path);
    if (recorded && folder.holds(*recorded)) out.push_back(d.path);
  }
  return out;
}

// Counts by name and size without opening a transcript, so the count can differ from the number of
// summaries a scan gives. A folder that cannot be listed gives the default result.
DirStats claude_dir_stats(const std::string& folder) {
  DirStats s;
  auto entries = list_dir(folder);
  if (!entries) return s;
  for (const auto& e : *entries) {
    if (!is_claude_session_file(e.path)) continue;
    auto meta = stat_path(e.path);
    // Files under 200 bytes count neither as sessions nor towards the newest time.
    if (!meta || meta->size < 200) continue;
    ++s.count;
    s.newest = std::max(s.newest, meta->mtime_ms);
  }
  return s;
}

std::vector<FoundFile> claude_session_files(const std::string& projects, const FolderFn& before_listing,
                                            const std::function<void()>& beside) {
  return session_files_under(projects, before_listing, beside, session_files);
}

std::vector<FoundFile> claude_session_names(const std::string& projects, const FolderFn& before_listing,
                                            const std::function<void()>& beside) {
  return session_files_under(projects, before_listing, beside, session_names);
}

// The slots are made up front, one per folder, so that workers can fill them without resizing the
// vector.
ClaudeListing::ClaudeListing(const std::string& projects, bool by_name)
    : by_name_(by_name), folders_(list_subfolders(projects)), found_(folders_.size()) {}

// May be run by several threads at once: `fetch_add` hands each index to one of them, and a thread
// leaves when the index is past the last folder.
void ClaudeListing::work() {
  for (std::size_t k = next_.fetch_add(1); k < folders_.size(); k = next_.fetch_add(1)) {
    if (auto files = by_name_ ? session_names(folders_[k].path) : session_files(folders_[k].path))
      found_[k] = std::move(*files);
    // Counts folders that could not be listed as well, or `take` would wait forever. The last one
    // to finish wakes the waiters, and the release here makes the filled slots visible to the
    // acquire in `take`.
    if (listed_.fetch_add(1, std::memory_order_acq_rel) + 1 == folders_.size()) listed_.notify_all();
  }
}

// Lists nothing itself, so `work` must be run by some thread or this blocks; with no folders it
// returns at once. The files are moved out, so it is meant to be called once.
std::vector<FoundFile> ClaudeListing::take() {
  for (std::size_t n = listed_.load(std::memory_order_acquire); n < folders_.size(); n = listed_.load(std::memory_order_acquire))
    listed_.wait(n, std::memory_order_acquire);
  std::size_t total = 0;
  for (const auto& files : found_) total += files.size();
  std::vector<FoundFile> all;
  all.reserve(total);
  for (auto& files : found_) {
    for (auto& f : files) all.push_back(std::move(f));
  }
  return all;
}

NewestClaude::NewestClaude(SessionCache& cache, std::vector<FoundFile> files, std::size_t limit)
    : cache_(&cache), all_(std::move(files)), limit_(limit) {
  // Read in batches of as many files as summaries are still missing: the batch never reaches past
  // the files a one-by-one walk would open, and a batch of many files is read on several threads.
  // Files found by name alone have no times to sort by yet.
  const bool unlisted = std::any_of(all_.begin(), all_.end(), [](const FoundFile& f) { return !f.has_meta; });
  if (!unlisted) newest_first(all_);
  // Without times there is no telling which files are newest, so all of them go into the first
  // batch.
  const std::size_t want = unlisted ? all_.size() : std::min(limit_, all_.size());
  // The moved entries stay behind in `all_` as empty shells, which is why `finish` continues from
  // `batch_.size()`.
  batch_.assign(std::make_move_iterator(all_.begin()), std::make_move_iterator(all_.begin() + static_cast<std::ptrdiff_t>(want)));
  first_ = std::make_unique<ClaudeScan>(cache, batch_);
}

// Expects the first scan's misses to have been read already. Files without a summary keep an empty
// entry in the result and do not count towards the limit.
std::vector<std::optional<core::SessionSummary>> NewestClaude::finish() {
  auto out = first_->finish();
  std::size_t found = 0;
  for (const auto& r : out) found += r ? 1 : 0;
  std::size_t next = batch_.size();
  while (found < limit_ && next < all_.size()) {
    // With a limit of 10 and 7 summaries found, the next batch has 3 files; if one of them gives
    // nothing, a batch of 1 follows. When the first batch took all files, the loop does not run.
    const std::size_t want = std::min(limit_ - found, all_.size() - next);
    std::vector<FoundFile> batch(std::make_move_iterator(all_.begin() + static_cast<std::ptrdiff_t>(next)),
                                 std::make_move_iterator(all_.begin() + static_cast<std::ptrdiff_t>(next + want)));
    next += want;
    for (auto& r : scan_claude_sessions(*cache_, batch)) {
      found += r ? 1 : 0;
      out.push_back(std::move(r));
    }
  }
  return out;
}

std::vector<core::SessionSummary> newest_claude_sessions(SessionCache& cache, std::vector<FoundFile> all, std::size_t limit) {
  NewestClaude newest(cache, std::move(all), limit);
  ClaudeScan& scan = newest.first();
  // The reads must come before `finish`, which collects their results.
  util::run_parallel(scan.misses(), reader_threads(scan.miss_bytes(), scan.misses(), scan.unsized()),
               [&](std::size_t k) { scan.read(k); });
  auto found = newest.finish();
  std::vector<core::SessionSummary> out;
  out.reserve(found.size());
  for (auto& r : found) {
    if (r) out.push_back(std::move(*r));
  }
  return out;
}

std::vector<core::SessionSummary> list_recent_claude_sessions(SessionCache& cache, std::size_t limit) {
  const auto projects = claude_projects_dir();
  // A limit of 0 is answered before any folder is listed.
  if (!projects || limit == 0) return {};
  return newest_claude_sessions(cache, claude_session_files(*projects), limit);
}

std::vector<core::SessionSummary> claude_sessions_of(ClaudeState& state, std::string_view cwd) {
  std::vector<core::SessionSummary> out;
  for (const auto& folder : claude_project_dirs(state.project_cwds, cwd)) {
    auto files = session_files(folder);
    if (!files) continue;
    std::vector<core::SessionSummary> mine;
    for (auto& r : scan_claude_sessions(state.sessions, *files)) {
      if (r) mine.push_back(std::move(*r));
    }
    newest_first(mine);
    for (auto& s : mine) out.push_back(std::move(s));
  }
  // The folders' lists are merged by sorting the whole; sessions with equal times stay in folder
  // order.
  newest_first(out);
  return out;
}

core::StatsMap claude_stats_of(ClaudeState& state, const std::vector<std::string>& cwds) {
  core::StatsMap out;
  for (const auto& cwd : cwds) {
    // A working folder without a project folder still gets an entry. With several, the counts are
    // added up and the latest time is kept.
    core::SessionStats s;
    for (const auto& folder : claude_project_dirs(state.project_cwds, cwd)) {
      const DirStats d = claude_dir_stats(folder);
      s.session_count += d.count;
      s.last_active = std::max(s.last_active, d.newest);
    }
    out[cwd] = s;
  }
  return out;
}

core::SessionOverview claude_overview_of(ClaudeState& state, std::optional<std::string> home) {
  core::SessionOverview o;
  o.home = std::move(home);
  const auto projects = claude_projects_dir();
  if (!projects) return o;
  for (const auto& d : list_subfolders(*projects)) {
    const DirStats s = claude_dir_stats(d.path);
    // Leaves out folders without counted sessions before `project_cwd` is asked, which may have to
    // open files.
    if (s.count == 0) continue;
    // A folder name can hold any bytes, so it is made valid UTF-8 for the overview, while the
    // lookup uses the unchanged path.
    o.projects.push_back(core::ProjectSessions{util::to_valid_utf8(d.name), project_cwd(state.project_cwds, d.path),
                                         s.count, s.newest});
  }
  std::stable_sort(o.projects.begin(), o.projects.end(),
                   [](const core::ProjectSessions& a, const core::ProjectSessions& b) { return a.last_active > b.last_active; });
  return o;
}

}  // namespace vesk::agents
