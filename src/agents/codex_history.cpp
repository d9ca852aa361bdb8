/*
 * Lists the Codex session files under a home folder and turns them into summaries, newest first.
 * find_codex_sources walks both history folders within one budget, resolves and checks what it
 * found and fills the sources. A CodexScan built from those sources sorts them into cache hits and
 * misses; read must then be called once for every miss, and finish after all of them, since it
 * uses each miss's result. The sources and the history must outlive the scan. Titles from the
 * index are laid over the summaries at the end, so they never enter the cache.
 */
#include "agents/codex_history.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "agents/cache_inserts.hpp"
#include "agents/capped_lines.hpp"
#include "agents/claude_home.hpp"
#include "agents/claude_projects.hpp"
#include "agents/codex_parser.hpp"
#include "agents/codex_scan.hpp"
#include "agents/parallel.hpp"
#include "agents/session_fs.hpp"
#include "agents/session_text.hpp"
#include "core/file_system.hpp"
#include "platform/program_lookup.hpp"
#include "util/path.hpp"

namespace vesk::agents {

namespace {

constexpr std::size_t kIndexBuffer = 8 * 1024;
constexpr std::size_t kMaxLine = 4 * 1024 * 1024;
// finish names this limit as 128 MiB in its warning text, so the two must change together.
constexpr std::uint64_t kMaxRead = 128ull * 1024 * 1024;
constexpr std::size_t kMaxTitles = 30000;
// Counts listed entries of every kind, for both roots together.
constexpr std::size_t kWalkBudget = 30000;
// Compared with the parent's depth, where the root is 0: folders down to depth 6 are listed, while
// the dated ones (year, month, day) end at depth 3.
constexpr int kMaxDepth = 5;
// Both paths must be canonical. The slash after the folder keeps "/a/sessions2/f" out of
// "/a/sessions".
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
  // Name and kind were checked before place, so a file that fails both gets the first message.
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

// `present` tells a missing key from one whose value isn't a string: read_titles tries its second
// key just when the first is missing.
std::optional<std::string> string_member(const nlohmann::json& j, const char* key, bool& present) {
  auto it = j.find(key);
  present = it != j.end();
  if (!present || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::unordered_map<std::string, std::string> read_titles(const std::string& home, std::vector<std::string>& warnings) {
  std::unordered_map<std::string, std::string> titles;
  const std::string path = util::join_path(home, "session_index.jsonl");
  // Having no index is normal and gives no warning.
  if (!stat_path(path)) return titles;
  auto fd = open_counted(path);
  if (!fd) {
    warnings.emplace_back("Codex session titles could not be read.");
    return titles;
  }
  CappedLineReader reader(*fd, kIndexBuffer, kMaxLine, kMaxRead);
  for (;;) {
    auto raw = reader.next();
    // The outer result fails on a read error and the inner one is empty at the end of the file.
    // Titles read before an error are kept.
    if (!raw) {
      warnings.emplace_back("Codex session titles could not be read.");
      break;
    }
    if (!*raw) break;
    const std::string_view line = trim_ascii_ws(**raw);
    // With exceptions turned off, a line that isn't JSON gives a discarded value, which is no
    // object and is skipped below.
    const auto j = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
    if (!j.is_object()) continue;
    bool present = false;
    auto id = string_member(j, "id", present);
    if (!present) id = string_member(j, "session_id", present);
    auto title = string_member(j, "thread_name", present);
    if (!present) title = string_member(j, "title", present);
    // Once 30000 titles are held, later lines are passed over, even those for an id already in the
    // map.
    if (!id || !title || titles.size() >= kMaxTitles) continue;
    // Assignment lets a later line for the same id replace the earlier title.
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
  // A root that doesn't exist is passed over without a warning, since a home need not have both.
  if (!stat_path(root)) return;
  std::vector<std::pair<std::string, int>> stack{{root, 0}};
  while (!stack.empty()) {
    auto [folder, depth] = std::move(stack.back());
    stack.pop_back();
    // The callback runs before the folder is opened, so the caller hears of a folder even when
    // listing it fails.
    if (before_listing) before_listing(folder);
    auto listed = ListedFolder::open(folder);
    if (!listed) {
      warnings.push_back("Codex history could not be read: " + folder);
      continue;
    }
    // Codex names its folders and files by date: past the budget the oldest are the ones left out,
    // so a listing the budget cuts goes newest first, and the newest subfolder is walked first.
    auto& entries = listed->entries;
    const auto newer_name = [](const DirEntry& a, const DirEntry& b) { return a.name > b.name; };
    // Sorting is needed just when entries will be left out: with a budget of 10 and 12 entries,
    // the two with the smallest names are dropped.
    if (entries.size() > budget) std::sort(entries.begin(), entries.end(), newer_name);
    std::vector<DirEntry> subfolders;
    for (auto& e : entries) {
      if (budget == 0) break;
      // Links, folders and files of other kinds cost as much as session files.
      --budget;
      unsigned char type = e.type;
      // Some file systems don't report a type with the listing. lstat fills it in without
      // following a link, so links are still skipped below.
      if (type == DT_UNKNOWN) {
        struct stat st{};
        if (::lstat(e.path.c_str(), &st) != 0) continue;
        type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
      }
      if (type == DT_LNK) continue;
      if (type == DT_DIR) {
        if (depth <= kMaxDepth) subfolders.push_back(std::move(e));
        continue;
      }
      const auto stem = util::file_stem_of(e.name);
      if (stem && std::string_view(e.name).substr(stem->size() + 1) == "jsonl")
        found.push_back({std::move(e.path), archived, look_up ? listed->stat(e.name) : std::nullopt});
    }
    // Oldest pushed first, so the newest is taken next.
    std::sort(subfolders.begin(), subfolders.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    // The stack gives back the last folder pushed: "01", "02" and "03" go on in that order and
    // "03" is walked first.
    for (auto& d : subfolders) stack.emplace_back(std::move(d.path), depth + 1);
  }
}

// "YYYY-MM-DD" of a file in Codex's dated folders (.../YYYY/MM/DD/file), else nothing.
std::optional<std::string> dated_folder_of(std::string_view file) {
  std::string_view parts[3];
  std::string_view rest = file;
  // The first round drops the file name, the next three take day, month and year: for
  // "/h/sessions/2024/03/01/a.jsonl" the parts become "01", "03", "2024" and the result is
  // "2024-03-01".
  for (int i = 0; i < 4; ++i) {
    const std::size_t slash = rest.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    if (i > 0) parts[i - 1] = rest.substr(slash + 1);
    rest = rest.substr(0, slash);
  }
  // Tests length and digits alone, not whether the number is a real month or day.
  const auto digits = [](std::string_view t, std::size_t n) {
    return t.size() == n && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(parts[2], 4) || !digits(parts[1], 2) || !digits(parts[0], 2)) return std::nullopt;
  return std::string(parts[2]) + "-" + std::string(parts[1]) + "-" + std::string(parts[0]);
}

bool newer_first(const core::SessionSummary& a, const core::SessionSummary& b) {
  if (a.updated_at != b.updated_at) return a.updated_at > b.updated_at;
  // The path breaks ties, so sessions with the same time keep the same order from one scan to the
  // next.
  return a.file < b.file;
}

}  // namespace

void find_codex_sources(const std::string& home, SessionSources& into, bool beside,
                        const FolderFn& before_listing) {
  into.codex_home = home;
  if (before_listing) before_listing(home);
  const std::string titles = util::join_path(home, "session_index.jsonl");
  if (auto meta = stat_path(titles)) into.codex_titles = source_file(titles, *meta);
  auto& warnings = into.codex_walk_warnings;

  // Both walks draw on this one budget. "sessions" goes first, so archived files get what is left.
  std::size_t budget = kWalkBudget;
  std::vector<Found> found;
  walk_root(util::join_path(home, "sessions"), false, beside, budget, found, warnings, before_listing);
  walk_root(util::join_path(home, "archived_sessions"), true, beside, budget, found, warnings, before_listing);
  if (budget == 0) {
    // The walk goes newest first: the last file found is the oldest the list holds.
    const auto reach = found.empty() ? std::nullopt : dated_folder_of(found.back().path);
    warnings.emplace_back(reach ? "Codex history scan reached its file limit: the list reaches back to " + *reach + "."
                                : std::string("Codex history scan reached its file limit."));
  }

  const auto roots = canonical_roots(home);
  // The walk follows no links, so below a root a file's canonical path is the root's own followed
  // by the same components: one resolution per root instead of one per file.
  const std::string walked[2] = {util::join_path(home, "sessions"), util::join_path(home, "archived_sessions")};
  // A fixed slot for each root, indexed like `walked`; canonical_roots leaves out a root that
  // fails, so its positions can't serve for this.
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
  // Runs on several threads at once: it reads shared data that no longer changes and writes only
  // to checked[i], so it needs no lock.
  const auto check = [&](std::size_t i) {
    const Found& f = found[i];
    const int r = f.archived ? 1 : 0;
    Checked& c = checked[i];
    // The slash after the prefix must be there too, so that the rest of the path begins at a
    // component.
    if (resolved[r] && f.path.size() > walked[r].size() && f.path.compare(0, walked[r].size(), walked[r]) == 0 &&
        f.path[walked[r].size()] == '/') {
      // If "/h/sessions" resolves to "/data/s", then "/h/sessions/2024/a.jsonl" becomes
      // "/data/s/2024/a.jsonl".
      c.canonical = *resolved[r] + f.path.substr(walked[r].size());
      c.meta = beside ? f.meta : stat_path(c.canonical);
    } else if (auto canonical = core::canonical_path(f.path)) {
      c.canonical = std::move(*canonical);
      c.meta = stat_path(c.canonical);
    } else {
      // `resolved` stays false, and the loop below passes the file over.
      return;
    }
    c.resolved = true;
  };
  constexpr std::size_t kFilesPerThread = 128;
  // One thread for each 128 files or part of them, up to the number of cores: 300 files give (300
  // + 127) / 128 = 3. hardware_concurrency may return 0, hence the lower bound of 1. With `beside`
  // the metadata is already there for files below a resolved root, so one thread does.
  const std::size_t threads = beside ? 1
                                     : std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()),
                                                             (found.size() + kFilesPerThread - 1) / kFilesPerThread);
  // No files give 0 threads above, which is raised to 1 here.
  util::run_parallel(found.size(), std::max<std::size_t>(threads, 1), check);
  std::unordered_set<std::string> seen;
  // Runs on one thread in the order of the walk, so of two entries with the same canonical path
  // the first stays, and one from "sessions" wins over an archived one.
  for (std::size_t i = 0; i < found.size(); ++i) {
    Checked& c = checked[i];
    if (!c.resolved) continue;
    const auto meta = check_canonical(roots, c.canonical, c.meta);
    if (!meta || insert_seen_path(seen, c.canonical)) continue;
    // The canonical path is moved away here, so the check and the duplicate test must come before.
    SourceFile file = source_file(std::move(c.canonical), *meta);
    file.archived = found[i].archived;
    into.codex.push_back(std::move(file));
  }
}

CodexScan::CodexScan(const std::string& home, const SessionSources& from, CodexHistory& codex)
    : codex_(codex), inserts_(codex.sessions) {
  // The history is reused between scans, so the warnings of the last one go first. Those about
  // titles then come before those of the walk.
  codex.warnings.clear();
  titles_ = read_titles(home, codex.warnings);
  codex.warnings.insert(codex.warnings.end(), from.codex_walk_warnings.begin(), from.codex_walk_warnings.end());
  visits_.reserve(from.codex.size());
  for (const auto& f : from.codex) {
    seen_.insert(f.path);
    // The visit keeps a pointer into `from.codex`, so that list must not change or go away before
    // finish.
    Visit v{&f, file_meta(f)};
    // An entry counts as a hit when both modified time and size are unchanged; otherwise the file
    // is read again.
    auto it = codex.sessions.find(f.path);
    if (it != codex.sessions.end() && Fingerprint{it->second.mtime_ms, it->second.size} == file_fingerprint(v.meta))
      v.hit = &it->second;
    visits_.push_back(std::move(v));
  }
  for (std::size_t i = 0; i < visits_.size(); ++i) {
    if (visits_[i].hit == nullptr) {
      // Misses are kept as positions in visits_, and `read` takes a position in this list.
      misses_.push_back(i);
      miss_bytes_ += visits_[i].meta.size;
    }
  }
  // Room for every entry the readers add, so that none of them rehashes the cache.
  codex.sessions.reserve(codex.sessions.size() + misses_.size());
}

// `k` must be below the number of misses. Different values of `k` touch different visits, and what
// they share is reached through inserts_.
void CodexScan::read(std::size_t k) {
  Visit& v = visits_[misses_[k]];
  v.parsed = read_codex_summary(v.file->path, v.file->archived);
  // A file that was read but holds no session is cached as well, with an empty summary. A failed
  // read is not, so the next scan tries it again.
  if (*v.parsed) inserts_.put(v.file->path, CachedSession{v.meta.mtime_ms, v.meta.size, **v.parsed});
}

std::vector<core::SessionSummary> CodexScan::finish() {
  // Comes before the cache is pruned below, so that the readers' entries are settled by then.
  inserts_.finish();
  auto& warnings = codex_.warnings;
  std::vector<core::SessionSummary> out;
  out.reserve(visits_.size());
  for (auto& v : visits_) {
    // Depends on the size alone, so the warning comes back on every scan, also when the summary is
    // a cache hit.
    if (v.meta.size > kMaxRead) warnings.push_back("Codex history read is limited to 128 MiB: " + v.file->path);
    std::optional<core::SessionSummary> summary;
    if (v.hit != nullptr) {
      // A copy, so that the title set below doesn't change the cached summary.
      summary = v.hit->summary;
    } else if (!*v.parsed) {
      warnings.push_back("Codex session could not be read: " + v.file->path);
      continue;
    } else {
      summary = std::move(**v.parsed);
    }
    if (!summary) continue;
    // Looked up on each scan, so a changed title shows up even when the session file itself is
    // served from the cache.
    if (auto t = titles_.find(summary->id); t != titles_.end()) summary->title = t->second;
    out.push_back(std::move(*summary));
  }
  // Entries of files that this scan didn't list are dropped, which keeps the cache from growing
  // with deleted sessions.
  std::erase_if(codex_.sessions, [&](const auto& entry) { return !seen_.contains(entry.first); });
  std::sort(out.begin(), out.end(), newer_first);
  return out;
}


std::optional<std::string> codex_home_from(const char* codex_home_env, const std::optional<std::string>& profile) {
  // The value is used as it stands, without trimming: one of blanks alone still counts as set.
  if (codex_home_env != nullptr && *codex_home_env != '\0') return std::string(codex_home_env);
  if (profile) return util::join_path(*profile, ".codex");
  return std::nullopt;
}

std::optional<std::string> codex_home() { return codex_home_from(std::getenv("CODEX_HOME"), profile_dir()); }

std::optional<std::string> find_codex_cli() {
  // The PATH comes first; the profile's own bin folder is tried when nothing is found there.
  if (auto hit = platform::find_on_path("codex")) return hit;
  if (auto profile = profile_dir()) {
    const std::string local = util::join_path(*profile, ".local/bin/codex");
    if (auto meta = stat_path(local); meta && meta->is_file) return local;
  }
  return std::nullopt;
}

// The result is the canonical path, the one that passed the checks, and not the text given. The
// roots are resolved anew on each call.
Result<std::string> check_codex_session_path(const std::string& home, const std::string& path) {
  return check_with_roots(canonical_roots(home), path);
}

// True means the path was there already, the reverse of what the set's insert reports;
// find_codex_sources drops the file in that case.
bool insert_seen_path(std::unordered_set<std::string>& seen, const std::string& path) { return !seen.insert(path).second; }

}  // namespace vesk::agents
