#include "desktop/git_info.hpp"

#include <charconv>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "desktop/git_files.hpp"
#include "desktop/git_run.hpp"
#include "util/json.hpp"
#include "util/unicode.hpp"

namespace vesk::desktop {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSmallFileCap = 64 * 1024;
constexpr std::size_t kConfigCap = 4 * 1024 * 1024;

std::optional<std::uint32_t> read_u32_text(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::uint32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// A signed decimal with an optional sign, times 1000; none when either leaves 64 bits.
std::optional<std::int64_t> seconds_to_ms(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
  std::int64_t v = 0;
  const std::string text = (negative ? "-" : "") + std::string(s);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  std::int64_t ms = 0;
  if (__builtin_mul_overflow(v, std::int64_t{1000}, &ms)) return std::nullopt;
  return ms;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (end < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

std::vector<std::string> split_white(std::string_view s) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t at = pos;
    const char32_t c = util::next_code_point(s, at);
    if (util::is_unicode_whitespace(c)) {
      pos = at;
      continue;
    }
    std::string word;
    while (pos < s.size()) {
      std::size_t next = pos;
      if (util::is_unicode_whitespace(util::next_code_point(s, next))) break;
      word.append(s.substr(pos, next - pos));
      pos = next;
    }
    out.push_back(std::move(word));
  }
  return out;
}

util::OrderedJson opt(const std::optional<std::string>& v) {
  return v ? util::OrderedJson(*v) : util::OrderedJson();
}
template <class T>
util::OrderedJson opt_num(const std::optional<T>& v) {
  return v ? util::OrderedJson(*v) : util::OrderedJson();
}

}  // namespace

void apply_git_status(GitInfo& info, std::string_view porcelain,
                      const std::optional<std::string>& head_branch) {
  info.dirty = 0;
  std::optional<std::string> status_branch;
  for (std::string_view line : split_lines(porcelain)) {
    if (line.size() >= 2 && line.starts_with("# ")) {
      if (line.starts_with("# branch.head ")) {
        std::string name = util::trim(line.substr(14));
        if (name != "(detached)") status_branch = std::move(name);
      } else if (line.starts_with("# branch.ab ")) {
        const auto pieces = split_white(line.substr(12));
        info.ahead.reset();
        info.behind.reset();
        if (!pieces.empty()) {
          std::string_view a = pieces[0];
          while (a.starts_with("+")) a.remove_prefix(1);
          info.ahead = read_u32_text(a);
        }
        if (pieces.size() > 1) {
          std::string_view b = pieces[1];
          while (b.starts_with("-")) b.remove_prefix(1);
          info.behind = read_u32_text(b);
        }
      }
      continue;
    }
    if (!util::trim(line).empty() && *info.dirty < std::numeric_limits<std::uint32_t>::max()) ++*info.dirty;
  }
  info.branch = status_branch ? status_branch : head_branch;
}

std::optional<LastCommit> parse_git_log(std::string_view out) {
  while (!out.empty() && (out.back() == '\r' || out.back() == '\n')) out.remove_suffix(1);
  const std::size_t first = out.find('\0');
  const std::string hash = util::trim(out.substr(0, first));
  if (hash.empty()) return std::nullopt;
  LastCommit commit{hash, std::nullopt, std::nullopt};
  if (first == std::string_view::npos) return commit;
  std::string_view rest = out.substr(first + 1);
  const std::size_t second = rest.find('\0');
  const std::string subject = util::trim(rest.substr(0, second));
  if (!subject.empty()) commit.subject = subject;
  if (second != std::string_view::npos) commit.when_ms = seconds_to_ms(util::trim(rest.substr(second + 1)));
  return commit;
}

std::optional<GitInfo> git_info_worker(platform::Processes& processes, std::string_view raw_path) {
  const std::string folder_text = util::trim(raw_path);
  const fs::path folder = folder_text;
  std::error_code ec;
  const fs::path dot_git = folder / ".git";
  fs::path git_dir;
  if (fs::is_regular_file(dot_git, ec)) {
    auto named = gitdir_from_file(folder);
    if (!named) return std::nullopt;
    git_dir = *named;
  } else if (fs::is_directory(dot_git, ec)) {
    git_dir = dot_git;
  } else {
    return std::nullopt;
  }
  if (!fs::is_regular_file(git_dir / "HEAD", ec)) return std::nullopt;
  fs::path common = git_dir;
  if (auto commondir = read_text_capped(git_dir / "commondir", kSmallFileCap))
    common = resolve_git_path(git_dir, util::trim(*commondir));
  auto head_text = read_text_capped(git_dir / "HEAD", kSmallFileCap);
  if (!head_text) return std::nullopt;
  const HeadRef head = parse_head(util::trim(*head_text));

  std::optional<std::string> head_branch;
  std::optional<std::string> head_hash;
  if (head.ref) {
    std::string_view name = *head.ref;
    head_branch = std::string(name.starts_with("refs/heads/") ? name.substr(11) : name);
    head_hash = resolve_ref(common, *head.ref);
  } else {
    head_hash = head.detached;
  }

  GitInfo info;
  info.branch = head_branch;
  // The first 7 bytes, only when they end on a character's edge.
  if (head_hash && head_hash->size() >= 7 && util::utf8_floor(*head_hash, 7) == 7)
    info.last_commit = LastCommit{head_hash->substr(0, 7), {}, {}};
  if (auto config = read_text_capped(common / "config", kConfigCap))
    info.remote_url = remote_url_from_config(*config, head_branch);

  if (auto status = run_git(processes, folder_text, "status", "--porcelain=v2", "--branch"))
    apply_git_status(info, *status, head_branch);
  if (auto log = run_git(processes, folder_text, "log", "-1", "--format=%h%x00%s%x00%ct")) {
    if (auto commit = parse_git_log(*log)) info.last_commit = std::move(commit);
  }
  return info;
}

std::string git_info_json(const std::optional<GitInfo>& info) {
  if (!info) return "null";
  util::OrderedJson out = util::OrderedJson::object();
  out["branch"] = opt(info->branch);
  out["dirty"] = opt_num(info->dirty);
  out["ahead"] = opt_num(info->ahead);
  out["behind"] = opt_num(info->behind);
  if (info->last_commit) {
    util::OrderedJson c = util::OrderedJson::object();
    c["hashShort"] = info->last_commit->hash_short;
    c["subject"] = opt(info->last_commit->subject);
    c["whenMs"] = opt_num(info->last_commit->when_ms);
    out["lastCommit"] = std::move(c);
  } else {
    out["lastCommit"] = nullptr;
  }
  out["remoteUrl"] = opt(info->remote_url);
  return util::dump_json(out);
}

}  // namespace vesk::desktop
