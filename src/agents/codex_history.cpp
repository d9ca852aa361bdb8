#include "agents/codex_history.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "agents/capped_lines.hpp"
#include "agents/claude_home.hpp"
#include "agents/claude_projects.hpp"
#include "agents/codex_parser.hpp"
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
constexpr std::uint64_t kMaxRead = 128ull * 1024 * 1024;
constexpr std::size_t kMaxTitles = 30000;
constexpr std::size_t kWalkBudget = 30000;
constexpr int kMaxDepth = 5;

bool inside(const std::string& file, const std::string& folder) {
  if (folder == "/") return file.size() > 1 && file[0] == '/';
  return file.size() > folder.size() + 1 && file.compare(0, folder.size(), folder) == 0 && file[folder.size()] == '/';
}

// The canonical roots, "sessions" first; a root that cannot be resolved is left out.
std::vector<std::string> canonical_roots(const std::string& home) {
  std::vector<std::string> out;
  for (const char* root : {"sessions", "archived_sessions"}) {
    if (auto c = util::canonical_path(util::join_path(home, root))) out.push_back(std::move(*c));
  }
  return out;
}

// The checks of a session file on its canonical path; its metadata when they pass.
Result<FileMeta> check_canonical(const std::vector<std::string>& roots, const std::string& canonical) {
  const std::string_view name = util::file_name_of(canonical);
  const auto stem = util::file_stem_of(canonical);
  const auto meta = stat_path(canonical);
  if (!stem || name.substr(stem->size() + 1) != "jsonl" || !meta || !meta->is_file)
    return fail_message("That isn't a Codex session file.");
  for (const auto& root : roots) {
    if (inside(canonical, root)) return *meta;
  }
  return fail_message("That file is outside Codex history.");
}

Result<std::string> check_with_roots(const std::vector<std::string>& roots, const std::string& path) {
  auto canonical = util::canonical_path(path);
  if (!canonical) return fail(canonical.error());
  if (auto ok = check_canonical(roots, *canonical); !ok) return fail(ok.error());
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
};

// Depth first through one root with an explicit stack; links are never followed.
void walk_root(const std::string& root, bool archived, std::size_t& budget, std::vector<Found>& found,
               std::vector<std::string>& warnings, const FolderFn& before_listing) {
  if (!stat_path(root)) return;
  std::vector<std::pair<std::string, int>> stack{{root, 0}};
  while (!stack.empty()) {
    auto [folder, depth] = std::move(stack.back());
    stack.pop_back();
    if (before_listing) before_listing(folder);
    auto entries = list_dir(folder);
    if (!entries) {
      warnings.push_back("Codex history could not be read: " + folder);
      continue;
    }
    for (auto& e : *entries) {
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
      if (stem && std::string_view(e.name).substr(stem->size() + 1) == "jsonl") found.push_back({std::move(e.path), archived});
    }
  }
}

bool newer_first(const SessionSummary& a, const SessionSummary& b) {
  if (a.updated_at != b.updated_at) return a.updated_at > b.updated_at;
  return a.file < b.file;
}

struct Visit {
  const SourceFile* file;
  FileMeta meta;
  const CachedSession* hit = nullptr;
  std::optional<Result<CodexParse>> parsed;
};

// The walk of a Codex home: its titles file and every session file that passes the checks, by
// canonical path, with the walk's own warnings. Reads no file.
void find_codex_sources(const std::string& home, SessionSources& into, const FolderFn& before_listing = {}) {
  into.codex_home = home;
  if (before_listing) before_listing(home);
  const std::string titles = util::join_path(home, "session_index.jsonl");
  if (auto meta = stat_path(titles)) into.codex_titles = source_file(titles, *meta);
  auto& warnings = into.codex_walk_warnings;

  std::size_t budget = kWalkBudget;
  std::vector<Found> found;
  walk_root(util::join_path(home, "sessions"), false, budget, found, warnings, before_listing);
  walk_root(util::join_path(home, "archived_sessions"), true, budget, found, warnings, before_listing);
  if (budget == 0) warnings.emplace_back("Codex history scan reached its file limit.");

  const auto roots = canonical_roots(home);
  // The walk follows no links, so below a root a file's canonical path is the root's own followed
  // by the same components: one resolution per root instead of one per file.
  const std::string walked[2] = {util::join_path(home, "sessions"), util::join_path(home, "archived_sessions")};
  std::optional<std::string> resolved[2];
  for (int r = 0; r < 2; ++r) {
    if (auto c = util::canonical_path(walked[r])) resolved[r] = std::move(*c);
  }
  const auto canonical_of = [&](const Found& f) -> std::optional<std::string> {
    const int r = f.archived ? 1 : 0;
    if (resolved[r] && f.path.size() > walked[r].size() && f.path.compare(0, walked[r].size(), walked[r]) == 0 &&
        f.path[walked[r].size()] == '/')
      return *resolved[r] + f.path.substr(walked[r].size());
    auto c = util::canonical_path(f.path);
    return c ? std::optional<std::string>(std::move(*c)) : std::nullopt;
  };
  std::unordered_set<std::string> seen;
  for (const auto& f : found) {
    auto canonical = canonical_of(f);
    if (!canonical) continue;
    auto meta = check_canonical(roots, *canonical);
    if (!meta || insert_seen_path(seen, *canonical)) continue;
    SourceFile file = source_file(std::move(*canonical), *meta);
    file.archived = f.archived;
    into.codex.push_back(std::move(file));
  }
}

// The sessions of the files `from` found; replaces the warnings and prunes the cache to those files.
std::vector<SessionSummary> codex_sessions(const std::string& home, const SessionSources& from, CodexHistory& codex) {
  codex.warnings.clear();
  auto& warnings = codex.warnings;
  const auto titles = read_titles(home, warnings);
  warnings.insert(warnings.end(), from.codex_walk_warnings.begin(), from.codex_walk_warnings.end());

  std::unordered_set<std::string_view> seen;
  std::vector<Visit> visits;
  visits.reserve(from.codex.size());
  for (const auto& f : from.codex) {
    seen.insert(f.path);
    Visit v{&f, file_meta(f)};
    auto it = codex.sessions.find(f.path);
    if (it != codex.sessions.end() && Fingerprint{it->second.mtime_ms, it->second.size} == file_fingerprint(v.meta))
      v.hit = &it->second;
    visits.push_back(std::move(v));
  }

  // Changed files are parsed up front, on several threads when there is much to read.
  std::vector<std::size_t> misses;
  std::uint64_t miss_bytes = 0;
  for (std::size_t i = 0; i < visits.size(); ++i) {
    if (visits[i].hit == nullptr) {
      misses.push_back(i);
      miss_bytes += visits[i].meta.size;
    }
  }
  const auto parse_one = [&](std::size_t i) {
    visits[i].parsed = parse_codex_session(visits[i].file->path, visits[i].file->archived, 0);
  };
  run_parallel(misses.size(), reader_threads(miss_bytes, misses.size()), [&](std::size_t k) { parse_one(misses[k]); });

  std::vector<SessionSummary> out;
  for (auto& v : visits) {
    if (v.meta.size > kMaxRead) warnings.push_back("Codex history read is limited to 128 MiB: " + v.file->path);
    std::optional<SessionSummary> summary;
    if (v.hit != nullptr) {
      summary = v.hit->summary;
    } else if (!*v.parsed) {
      warnings.push_back("Codex session could not be read: " + v.file->path);
      continue;
    } else {
      summary = (*v.parsed)->summary;
      codex.sessions[v.file->path] = CachedSession{v.meta.mtime_ms, v.meta.size, summary};
    }
    if (!summary) continue;
    if (auto t = titles.find(summary->id); t != titles.end()) summary->title = t->second;
    out.push_back(std::move(*summary));
  }
  std::erase_if(codex.sessions, [&](const auto& entry) { return !seen.contains(entry.first); });
  return out;
}

std::vector<SessionSummary> codex_sessions(const std::string& home, CodexHistory& codex) {
  SessionSources found;
  find_codex_sources(home, found);
  return codex_sessions(home, found, codex);
}

// Both lists as one, newest first (ties by file ascending), at most `limit`.
std::vector<SessionSummary> merge_newest_first(std::vector<SessionSummary> out, std::vector<SessionSummary> mine,
                                               std::size_t limit) {
  out.reserve(out.size() + mine.size());
  for (auto& s : mine) out.push_back(std::move(s));
  // Sorted through compact keys: comparing and moving whole summaries about costs more than the
  // listing itself.
  struct Key {
    std::int64_t updated_at;
    const std::string* file;
    std::size_t index;
  };
  std::vector<Key> keys;
  keys.reserve(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) keys.push_back(Key{out[i].updated_at, &out[i].file, i});
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.updated_at != b.updated_at) return a.updated_at > b.updated_at;
    return *a.file < *b.file;
  });
  std::vector<SessionSummary> sorted;
  sorted.reserve(std::min(limit, keys.size()));
  for (std::size_t i = 0; i < keys.size() && sorted.size() < limit; ++i) sorted.push_back(std::move(out[keys[i].index]));
  return sorted;
}

// With nothing cached yet, the Codex step runs on a thread of its own while the Claude step does:
// the walks and the single-threaded parts of each overlap the other's reading. Once cached, it runs
// after it, as a second thread would only compete with the stats of the Claude walk.
void beside_claude(bool codex, bool cold, const std::function<void()>& codex_step,
                   const std::function<void()>& claude_step) {
  std::optional<std::jthread> codex_thread;
  if (codex && cold) {
    try {
      codex_thread.emplace(codex_step);
    } catch (const std::system_error&) {
    }
  }
  claude_step();
  if (codex && !codex_thread) codex_step();
}

}  // namespace

std::optional<std::string> codex_home_from(const char* codex_home_env, const std::optional<std::string>& profile) {
  if (codex_home_env != nullptr && *codex_home_env != '\0') return std::string(codex_home_env);
  if (profile) return util::join_path(*profile, ".codex");
  return std::nullopt;
}

std::optional<std::string> codex_home() { return codex_home_from(std::getenv("CODEX_HOME"), profile_dir()); }

std::optional<std::string> find_codex_cli() {
  if (auto hit = desktop::find_on_path("codex")) return hit;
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

std::vector<SessionSummary> list_agent_sessions(ClaudeState& claude, CodexHistory& codex, std::size_t limit) {
  std::vector<SessionSummary> mine;
  const auto home = codex_home();
  const auto list_codex = [&] {
    mine = codex_sessions(*home, codex);
    std::sort(mine.begin(), mine.end(), newer_first);
    if (mine.size() > limit) mine.resize(limit);
  };
  std::vector<SessionSummary> out;
  beside_claude(home.has_value(), codex.sessions.empty(), list_codex,
                [&] { out = list_recent_claude_sessions(claude.sessions, limit); });
  return merge_newest_first(std::move(out), std::move(mine), limit);
}

std::shared_ptr<const std::vector<SessionSummary>> all_agent_sessions(ClaudeState& claude, CodexHistory& codex) {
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
  // As in a listing, a first walk of the Codex home runs beside the Claude one.
  beside_claude(
      home.has_value(), codex.sessions.empty(), [&] { find_codex_sources(*home, now, watch_folder_of); },
      [&] {
        if (!now.claude_projects) return;
        for (auto& f : claude_session_files(*now.claude_projects, watch_folder_of))
          now.claude.push_back(source_file(std::move(f.path), f.meta));
      });
  merged.watch = std::move(watch);
  merged.found_at = started;
  if (merged.list && merged.sources == now) {
    // What this listing's Codex scan would have left.
    if (home) codex.warnings = merged.codex_warnings;
    return merged.list;
  }

  std::vector<FoundFile> files;
  files.reserve(now.claude.size());
  for (const auto& f : now.claude) files.push_back(FoundFile{f.path, file_meta(f)});
  constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
  std::vector<SessionSummary> mine;
  const auto list_codex = [&] {
    mine = codex_sessions(*home, now, codex);
    std::sort(mine.begin(), mine.end(), newer_first);
  };
  std::vector<SessionSummary> out;
  beside_claude(home.has_value(), codex.sessions.empty(), list_codex,
                [&] { out = newest_claude_sessions(claude.sessions, std::move(files), kAll); });
  merged.list = std::make_shared<const std::vector<SessionSummary>>(merge_newest_first(std::move(out), std::move(mine), kAll));
  if (home) merged.codex_warnings = codex.warnings;
  merged.sources = std::move(now);
  return merged.list;
}

}  // namespace vesk::agents
