#include "agents/claude_scanner.hpp"

#include <algorithm>
#include <cstring>

#include "agents/byte_search.hpp"
#include "agents/claude_line.hpp"
#include "agents/parallel.hpp"
#include "agents/session_text.hpp"
#include "util/path.hpp"
#include "util/unicode.hpp"

namespace vesk::agents {

namespace {

constexpr std::size_t kReadBuffer = 256 * 1024;
constexpr int kMetadataBudget = 40;
// What a thread's text buffers keep from one file to the next at most.
constexpr std::size_t kKeptText = 1024 * 1024;

// `line` lies in a reader's buffer, with its padding readable after it.
bool contains(std::string_view line, std::string_view needle, std::size_t probe_a, std::size_t probe_b) {
  return find_bytes_padded(line, needle, probe_a, probe_b) != nullptr;
}

constexpr std::string_view kType = "\"type\":\"";

// The three byte tests of a raw line (`line` is `raw` trimmed), from the markers found in `raw`;
// "tool_result" is looked for only on lines that name a user.
struct Marks {
  bool user = false;
  bool summary = false;
  bool custom_title = false;
};

Marks mark_line(std::string_view raw, std::string_view line, const std::vector<std::size_t>& types) {
  Marks m;
  bool user_seen = false;
  // A "type":"tool_result" holds the bytes "tool_result": most such lines are long tool output,
  // which then is not searched again.
  bool tool_result = false;
  const char* end = line.data() + line.size();
  for (const std::size_t at : types) {
    const char* v = raw.data() + at + kType.size();
    const std::string_view rest(v, static_cast<std::size_t>(end - v));
    if (rest.starts_with("user\"")) user_seen = true;
    else if (rest.starts_with("summary\"")) m.summary = true;
    else if (rest.starts_with("custom-title\"")) m.custom_title = true;
    else if (rest.starts_with("tool_result\"")) tool_result = true;
  }
  // '_' and 'r' side by side are rare in text.
  m.user = user_seen && !tool_result && !contains(line, "\"tool_result\"", 5, 6);
  return m;
}

// The last prompt's text is kept whole and cut once, at the end: most prompts are followed by
// another.
struct ScanState {
  std::optional<std::string> cwd;
  std::optional<std::int64_t> started_at;
  std::optional<std::string> custom_title;
  std::optional<std::string> summary;
  std::optional<std::string> first_prompt;
  std::string last_text;
  std::optional<std::string> git_branch;
  std::uint32_t prompt_count = 0;
  int counted = 0;
};

void take_line(const ClaudeLineView& line, ScanState& st, UserTextBuffers& buffers) {
  if (!st.started_at && line.timestamp) {
    if (auto ms = parse_timestamp_ms(*line.timestamp)) st.started_at = ms;
  }
  if (!st.cwd && line.cwd) st.cwd = std::string(*line.cwd);
  if (line.type == "user") {
    const auto text = claude_user_text(line, buffers);
    if (!text) return;
    if (!st.first_prompt) st.first_prompt = truncate_chars_ellipsis(*text, 400);
    st.last_text.assign(*text);
    if (line.git_branch && !line.git_branch->empty()) {
      if (!st.git_branch) st.git_branch.emplace();
      st.git_branch->assign(*line.git_branch);
    }
    ++st.prompt_count;
  } else if (line.type == "summary") {
    if (line.summary) st.summary = std::string(*line.summary);
  } else if (line.type == "custom-title") {
    if (line.custom_title) st.custom_title = std::string(*line.custom_title);
  }
}

// A session file's stem and project folder name, when both are valid.
struct SessionNames {
  std::string_view stem;
  std::string_view project_dir;
};

std::optional<SessionNames> session_names(const std::string& path) {
  const auto stem = util::file_stem_of(path);
  if (!stem || !util::is_valid_utf8(*stem)) return std::nullopt;
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return std::nullopt;
  const std::string_view parent(path.data(), slash);
  const std::string_view project_dir = util::file_name_of(parent);
  if (project_dir.empty() || !util::is_valid_utf8(project_dir)) return std::nullopt;
  return SessionNames{*stem, project_dir};
}

// One buffer and one parser per thread are kept from file to file.
thread_local util::ReadBuffer t_buffer;

std::optional<core::SessionSummary> summarize(util::LineReader& reader, const std::string& path, const SessionNames& names,
                                        const FileMeta& meta) {
  thread_local ClaudeLineParser parser;
  thread_local UserTextBuffers buffers;
  ScanState st;
  // A line's end and the starts of "type":" in it, found in one pass over its bytes. All three
  // markers begin with "type":"; 'y' and ':' are the pattern's rarest bytes in transcript text.
  static_assert(util::LineReader::kTailPadding >= 64);  // the search reads past a stretch's end
  thread_local FeedAndNeedles markers(kType, 2, 6);
  while (auto raw = util::next_line_by(reader, markers)) {
    const std::string_view line = trim_ascii_ws(*raw);
    if (line.empty()) continue;
    const Marks m = mark_line(*raw, line, markers.starts());
    const bool marked = m.user || m.summary || m.custom_title;
    const bool needed = !st.cwd || !st.started_at;
    bool parse = false;
    bool counts = false;
    if (needed) {
      if (marked) {
        parse = true;
        counts = st.counted < kMetadataBudget;
      } else if (st.counted < kMetadataBudget && contains(line, "\"cwd\":\"", 2, 5)) {
        parse = counts = true;
      }
    } else {
      parse = marked;
    }
    if (parse) {
      // The reader keeps padding readable after every line, so the parser works in place.
      const std::size_t readable = static_cast<std::size_t>(raw->data() + raw->size() - line.data()) +
                                   util::LineReader::kTailPadding;
      if (const ClaudeLineView* parsed = parser.parse_view(line, readable)) take_line(*parsed, st, buffers);
    }
    if (counts) ++st.counted;
  }
  parser.trim();
  for (std::string* kept : {&buffers.joined, &buffers.command}) {
    if (kept->capacity() > kKeptText) std::string().swap(*kept);
  }
  if (st.prompt_count == 0) return std::nullopt;

  core::SessionSummary s;
  s.provider = "claude";
  s.id = std::string(names.stem);
  s.file = util::to_valid_utf8(path);
  s.project_dir = std::string(names.project_dir);
  s.cwd = std::move(st.cwd);
  if (st.custom_title) s.title = *st.custom_title;
  else if (st.summary) s.title = *st.summary;
  else if (st.first_prompt) s.title = truncate_chars_ellipsis(*st.first_prompt, 140);
  else s.title = "Untitled session";
  s.first_prompt = std::move(st.first_prompt);
  s.last_prompt = truncate_chars_ellipsis(st.last_text, 400);
  s.summary = std::move(st.summary);
  s.started_at = st.started_at;
  s.updated_at = meta.mtime_ms;
  s.prompt_count = st.prompt_count;
  s.git_branch = std::move(st.git_branch);
  s.size = meta.size;
  return s;
}

// `read_claude_summary` of a file found by name alone: `meta` receives its metadata as read on the
// open descriptor or, when the file is not opened, through its path; nothing when neither can be
// read.
std::optional<core::SessionSummary> read_unlisted_claude_summary(const std::string& path, std::optional<FileMeta>& meta) {
  if (const auto names = session_names(path)) {
    if (auto file = open_counted_with_meta(path)) {
      meta = file->meta;
      util::LineReader reader(file->fd, kReadBuffer, &t_buffer, file->meta.size);
      return summarize(reader, path, *names, file->meta);
    }
  }
  meta = stat_path(path);
  return std::nullopt;
}

}  // namespace

std::optional<core::SessionSummary> read_claude_summary(const std::string& path, const FileMeta& meta) {
  const auto names = session_names(path);
  if (!names) return std::nullopt;
  auto reader = open_lines(path, kReadBuffer, &t_buffer);
  if (!reader) return std::nullopt;
  return summarize(**reader, path, *names, meta);
}

static const CachedSession* cache_hit(const SessionCache& cache, const std::string& path, const FileMeta& meta) {
  auto it = cache.find(path);
  if (it == cache.end() || Fingerprint{it->second.mtime_ms, it->second.size} != file_fingerprint(meta)) return nullptr;
  return &it->second;
}

std::optional<core::SessionSummary> scan_claude_session(SessionCache& cache, const std::string& path) {
  auto meta = stat_path(path);
  if (!meta) return std::nullopt;
  if (const auto* hit = cache_hit(cache, path, *meta)) return hit->summary;
  auto result = read_claude_summary(path, *meta);
  cache[path] = CachedSession{meta->mtime_ms, meta->size, result};
  return result;
}

ClaudeScan::ClaudeScan(SessionCache& cache, std::vector<FoundFile>& files)
    : cache_(&cache), inserts_(cache), files_(&files), out_(files.size()) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].has_meta) {
      const auto it = cache.find(files[i].path);
      misses_.push_back(i);
      cached_.push_back(it != cache.end() ? &it->second : nullptr);
      ++unsized_;
      continue;
    }
    if (const auto* hit = cache_hit(cache, files[i].path, files[i].meta)) {
      out_[i] = hit->summary;
    } else {
      misses_.push_back(i);
      cached_.push_back(nullptr);
      miss_bytes_ += files[i].meta.size;
    }
  }
  // Room for every entry the readers add, so that none of them rehashes the cache.
  cache.reserve(cache.size() + misses_.size());
}

// Each file is read by one worker into its own slot, which then stores the cache's copy. The
// readers store entries under other paths only, so a cached entry a reader compares with stays as
// it was.
void ClaudeScan::read(std::size_t k) {
  FoundFile& f = (*files_)[misses_[k]];
  auto& result = out_[misses_[k]];
  if (f.has_meta) {
    result = read_claude_summary(f.path, f.meta);
  } else {
    std::optional<FileMeta> meta;
    if (const CachedSession* was = cached_[k]) {
      meta = stat_path(f.path);
      if (meta && Fingerprint{was->mtime_ms, was->size} == file_fingerprint(*meta)) {
        f.meta = *meta;
        f.has_meta = true;
        result = was->summary;
        return;
      }
      if (meta) result = read_claude_summary(f.path, *meta);
    } else {
      result = read_unlisted_claude_summary(f.path, meta);
    }
    if (!meta) return;
    f.meta = *meta;
    f.has_meta = true;
  }
  inserts_.put(f.path, CachedSession{f.meta.mtime_ms, f.meta.size, result});
}

std::vector<std::optional<core::SessionSummary>> ClaudeScan::finish() {
  inserts_.finish();
  return std::move(out_);
}

std::vector<std::optional<core::SessionSummary>> scan_claude_sessions(SessionCache& cache, std::vector<FoundFile> files) {
  ClaudeScan scan(cache, files);
  util::run_parallel(scan.misses(), reader_threads(scan.miss_bytes(), scan.misses(), scan.unsized()),
               [&](std::size_t k) { scan.read(k); });
  return scan.finish();
}

}  // namespace vesk::agents
