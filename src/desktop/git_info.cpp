/*
 * Collects a repository's branch, change counts, last commit and remote URL, and renders them as
 * JSON. git_info_worker first finds the repository and fills in what the files under its git
 * folder tell, then lets git refine that. Before status or log may run, git's own configuration
 * listing goes through plan_git_reads, which decides which of the two run and with which filters
 * switched off. A git call that fails leaves the values from the files in place, so partial
 * results are normal and unknown fields stay unset.
 */
#include "desktop/git_info.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include "agents/claude_home.hpp"
#include "core/file_system.hpp"
#include "desktop/git_files.hpp"
#include "desktop/git_run.hpp"
#include "util/json.hpp"
#include "util/path.hpp"
#include "util/unicode.hpp"

namespace vesk::desktop {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSmallFileCap = 64 * 1024;
constexpr std::size_t kConfigCap = 4 * 1024 * 1024;
// More filter drivers than this is no repository of anyone's; status is skipped instead.
constexpr std::size_t kFilterDriverCap = 64;

// The whole text must be digits within 32 bits: "12x", "-1" and "4294967296" all give none.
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
  // One sign is already removed. Without this check "+-5" would pass as -5, since from_chars
  // accepts a minus.
  if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
  std::int64_t v = 0;
  const std::string text = (negative ? "-" : "") + std::string(s);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  std::int64_t ms = 0;
  // The number can fit while its product doesn't, so the multiplication is checked separately.
  if (__builtin_mul_overflow(v, std::int64_t{1000}, &ms)) return std::nullopt;
  return ms;
}

// Empty lines are kept, but a final line feed adds no extra one; callers skip blanks themselves.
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
    // Moves `at` past one whole character, so whitespace of several bytes is recognised and a word
    // isn't cut inside a character.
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

// An unset value becomes JSON null, so the key stays in the output.
util::OrderedJson opt(const std::optional<std::string>& v) {
  return v ? util::OrderedJson(*v) : util::OrderedJson();
}
template <class T>
util::OrderedJson opt_num(const std::optional<T>& v) {
  return v ? util::OrderedJson(*v) : util::OrderedJson();
}

// Git's boolean, read so that anything it might take for true counts as true.
bool config_true(std::optional<std::string_view> value) {
  if (!value) return true;  // a key without "=" is true
  std::string v = util::trim(*value);
  for (char& c : v) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  // Only the known false spellings and an empty value are false. Something odd like "00" counts as
  // true, which makes the plan stricter.
  return !(v.empty() || v == "false" || v == "no" || v == "off" || v == "0");
}

}  // namespace

// Decides from the output of "config -z --list", where entries end in a zero byte and a line feed
// parts key from value. The entry "filter.x.clean", line feed, "cmd" yields section "filter", name
// "x" and variable "clean". Returning an empty plan means that neither status nor log runs.
GitReadPlan plan_git_reads(std::string_view listing) {
  std::vector<std::string> drivers;
  bool unsafe_driver = false;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find('\0', start);
    if (end == std::string_view::npos) end = listing.size();
    const std::string_view entry = listing.substr(start, end - start);
    start = end + 1;
    // The first line feed ends the key; later ones belong to the value. Without one the key has no
    // value, which differs from an empty value.
    const std::size_t newline = entry.find('\n');
    const std::string_view key = entry.substr(0, newline);
    const std::optional<std::string_view> value =
        newline == std::string_view::npos ? std::nullopt : std::optional(entry.substr(newline + 1));
    // git lower-cases the section and the variable, never the subsection between them.
    const std::size_t first_dot = key.find('.');
    const std::size_t last_dot = key.rfind('.');
    // One dot or none means there is no subsection. Otherwise the outer dots are the borders, so
    // "remote.a.b.url" has the name "a.b".
    if (first_dot == std::string_view::npos || first_dot == last_dot) {
      // In a partial clone git may fetch missing objects while it reads, so even a local query
      // could reach the network. The same holds for a promisor remote below.
      if (key == "extensions.partialclone") return {};
      continue;
    }
    const std::string_view section = key.substr(0, first_dot);
    const std::string_view name = key.substr(first_dot + 1, last_dot - first_dot - 1);
    const std::string_view variable = key.substr(last_dot + 1);
    if (section == "remote" && variable == "promisor" && config_true(value)) return {};
    if (section != "filter" || (variable != "clean" && variable != "smudge" && variable != "process")) continue;
    // "-c" splits at the first "=", so such a name can't be switched off.
    if (name.find('=') != std::string_view::npos) unsafe_driver = true;
    // A driver usually has several keys; listing it once keeps the cap a count of drivers and its
    // overrides free of repeats.
    if (std::find(drivers.begin(), drivers.end(), name) == drivers.end()) drivers.emplace_back(name);
  }
  GitReadPlan plan;
  plan.run_log = true;
  // Status may run a filter to compare a file's content, while this log reads only the commit.
  // That is why the log stays allowed here.
  if (unsafe_driver || drivers.size() > kFilterDriverCap) return plan;
  plan.run_status = true;
  for (const std::string& name : drivers) {
    // An empty command is no filter; a required filter without one would fail the whole status.
    for (const char* setting : {".clean=", ".smudge=", ".process=", ".required=false"}) {
      // Driver "x" gets four pairs: "-c filter.x.clean=", then the same for smudge and process,
      // and last "filter.x.required=false".
      plan.status_config.emplace_back("-c");
      plan.status_config.push_back("filter." + name + setting);
    }
  }
  return plan;
}

void apply_git_status(GitInfo& info, std::string_view porcelain,
                      const std::optional<std::string>& head_branch) {
  // Set before any line is read, so an empty status means 0 changes, while an unset value means
  // that status didn't run.
  info.dirty = 0;
  std::optional<std::string> status_branch;
  for (std::string_view line : split_lines(porcelain)) {
    if (line.size() >= 2 && line.starts_with("# ")) {
      if (line.starts_with("# branch.head ")) {
        std::string name = util::trim(line.substr(14));
        if (name != "(detached)") status_branch = std::move(name);
      } else if (line.starts_with("# branch.ab ")) {
        const auto pieces = split_white(line.substr(12));
        // Cleared first, so a count that can't be read ends up unknown. "+3 -0" gives 3 ahead and
        // 0 behind.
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
      // Every "# " header is left out of the change count, including ones not used here.
      continue;
    }
    // Stops at the largest value instead of wrapping round to 0.
    if (!util::trim(line).empty() && *info.dirty < std::numeric_limits<std::uint32_t>::max()) ++*info.dirty;
  }
  // The name from status wins; a detached head or a missing header falls back to what HEAD said.
  info.branch = status_branch ? status_branch : head_branch;
}

// Splits hash, subject and seconds at zero bytes. "abc1234", "Fix it" and "1700000000" give the
// time 1'700'000'000'000 ms. Later fields may be missing, but without a hash there is no commit.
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
  // A further zero byte would stay in this last piece and make it unreadable as a number, so the
  // time is then unset.
  if (second != std::string_view::npos) commit.when_ms = seconds_to_ms(util::trim(rest.substr(second + 1)));
  return commit;
}

std::optional<std::string> repository_root(std::string_view folder, const std::optional<std::string>& home) {
  const auto holds_git = [](const std::string& dir) {
    struct stat st {};
    // A linked worktree or a submodule has a ".git" file instead of a folder, so both kinds count.
    return ::stat((dir + "/.git").c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
  };
  const std::string typed(folder);
  // Tried before the path is resolved, so a folder that holds ".git" itself is returned in the
  // spelling given, even through a link or as a relative path.
  if (holds_git(typed)) return typed;
  // A relative folder would be searched from the program's own working folder.
  if (!typed.starts_with('/')) return std::nullopt;
  // Upwards as git discovers a repository: on the physical path, within one file system, and not
  // into the home folder's parent.
  auto start = core::canonical_path(typed);
  if (!start) return std::nullopt;
  struct stat st {};
  if (::stat(start->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  const dev_t device = st.st_dev;
  std::optional<std::string> ceiling;
  if (home) {
    // With home "/home/u" the ceiling is "/home": a search from "/home/u/src" tries that folder
    // and "/home/u", then stops. If home can't be resolved there is no ceiling.
    if (auto real_home = core::canonical_path(*home)) ceiling = util::parent_of(*real_home);
  }
  std::string dir = *start;
  for (int depth = 0; depth < kRepositorySearchDepth; ++depth) {
    // Tested before looking for ".git", so a repository at the ceiling isn't picked up by the
    // search.
    if (ceiling && dir == *ceiling) return std::nullopt;
    if (::stat(dir.c_str(), &st) != 0 || st.st_dev != device) return std::nullopt;
    if (holds_git(dir)) return dir;
    auto parent = util::parent_of(dir);
    // The top folder has no parent other than itself, which ends the search.
    if (!parent || *parent == dir) return std::nullopt;
    dir = std::move(*parent);
  }
  return std::nullopt;
}

std::optional<GitInfo> git_info_worker(platform::Processes& processes, std::string_view raw_path) {
  auto root = repository_root(util::trim(raw_path), agents::profile_dir());
  if (!root) return std::nullopt;
  const std::string folder_text = std::move(*root);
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
  // A linked worktree has its own HEAD but shares refs and config with the main repository;
  // "commondir" names that shared folder. Without the file both are the same.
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
    // Only the shown name loses "refs/heads/" (11 characters). The lookup below needs the full ref
    // name.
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

  // No answer from git about its configuration: nothing is known to be safe to run.
  const auto listing = run_git(processes, folder_text, {"config", "-z", "--list"});
  // Must come before the other two calls, since it decides whether they run.
  const GitReadPlan plan = listing ? plan_git_reads(*listing) : GitReadPlan{};
  if (plan.run_status) {
    // "-c" is an option of git itself, so these settings have to stand before the word "status".
    std::vector<std::string> args = plan.status_config;
    // A submodule is a repository of its own, with a configuration of its own.
    for (const char* arg : {"status", "--porcelain=v2", "--branch", "--ignore-submodules=all"}) args.emplace_back(arg);
    if (auto status = run_git(processes, folder_text, args)) apply_git_status(info, *status, head_branch);
  }
  if (plan.run_log) {
    // Zero bytes part the fields because a subject can contain any ordinary separator; %ct is the
    // commit time in seconds.
    if (auto log = run_git(processes, folder_text, {"log", "-1", "--format=%h%x00%s%x00%ct"})) {
      // Replaces the 7-character hash taken from the files, and adds subject and time. If the
      // output can't be parsed, the earlier value stays.
      if (auto commit = parse_git_log(*log)) info.last_commit = std::move(commit);
    }
  }
  return info;
}

// No repository gives the bare text "null"; a repository gives an object with the same six keys
// whatever is known, so a reader can tell the two apart.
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
