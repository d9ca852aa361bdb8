/*
 * Answers questions about a repository from its files alone. All file reads go through
 * read_text_capped, which treats an unusable file as absent, so callers have one failure case to
 * handle. A caller finds the git folder, passes the trimmed HEAD to parse_head and then gives the
 * ref name to resolve_ref, which tries the loose file before the packed list. The config functions
 * work on text already read and touch no files.
 */
#include "desktop/git_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "util/unicode.hpp"

namespace vesk::desktop {
namespace {

// Also what ends a loop: two refs naming each other use up the links and give none.
constexpr int kMaxRefLinks = 8;
constexpr std::size_t kRefFileCap = 64 * 1024;
constexpr std::size_t kPackedRefsCap = 64 * 1024 * 1024;

// Lines split at line feeds, a carriage return before the line feed removed.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // `<=` admits one last pass at the end of the text, where the empty piece after a final line
  // feed is dropped below. "a\n\nb" gives "a", "" and "b"; "a\n" gives only "a".
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (end < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (end < text.size() || !line.empty()) out.push_back(line);
    start = end + 1;
  }
  return out;
}

// Joining an absolute path would replace the base folder, and ".." would climb out of it, so both
// are refused. Whole parts are compared: "a..b" passes, "refs/../../x" doesn't.
bool safe_ref_name(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  const std::filesystem::path p{std::string(name)};
  if (p.is_absolute() || p.has_root_name()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

std::optional<std::string> packed_ref(const std::filesystem::path& common, std::string_view name) {
  auto packed = read_text_capped(common / "packed-refs", kPackedRefsCap);
  if (!packed) return std::nullopt;
  for (std::string_view line : lines_of(*packed)) {
    // "#" starts the header, and "^" gives the object that the tag on the line before points to;
    // neither line names a ref.
    if (!line.empty() && (line.front() == '#' || line.front() == '^')) continue;
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    if (util::trim(line.substr(space + 1)) == name) return util::trim(line.substr(0, space));
  }
  return std::nullopt;
}

std::optional<std::string> resolve_ref_bounded(const std::filesystem::path& common, std::string_view name,
                                               int links) {
  // Checked again at every link, because the next name comes from a file's content.
  if (!safe_ref_name(name)) return std::nullopt;
  if (auto loose = read_text_capped(common / std::string(name), kRefFileCap)) {
    const std::string content = util::trim(*loose);
    if (content.size() >= 4 && content.starts_with("ref:")) {
      // `links` counts the links already followed. A chain of 8 reaches its hash with links at 8;
      // a ninth "ref:" is met at 8 and gives none.
      if (links >= kMaxRefLinks) return std::nullopt;
      return resolve_ref_bounded(common, util::trim(std::string_view(content).substr(4)), links + 1);
    }
    // A blank loose file falls through to the packed list, as a missing one does.
    if (!content.empty()) return content;
  }
  return packed_ref(common, name);
}

}  // namespace

std::optional<std::string> read_text_capped(const std::filesystem::path& path, std::size_t max_bytes) {
  // O_NONBLOCK keeps the open from waiting on a pipe without a writer, O_NOCTTY keeps a terminal
  // from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of started programs.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::string out;
  // The type is taken from the open descriptor, so it belongs to the very file that is read.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  while (ok) {
    char buf[8192];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) ok = false;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    // Counts bytes actually read, so a file that grows meanwhile is still bounded; at most one
    // buffer is held beyond the limit.
    if (out.size() > max_bytes) ok = false;
  }
  ::close(fd);
  if (!ok || !util::is_valid_utf8(out)) return std::nullopt;
  return out;
}

std::filesystem::path resolve_git_path(const std::filesystem::path& base, std::string_view text) {
  std::filesystem::path p{std::string(text)};
  return p.is_absolute() ? p : base / p;
}

std::optional<std::filesystem::path> gitdir_from_file(const std::filesystem::path& folder) {
  auto text = read_text_capped(folder / ".git", kRefFileCap);
  if (!text) return std::nullopt;
  const std::string trimmed = util::trim(*text);
  if (trimmed.size() <= 6 || !trimmed.starts_with("gitdir:")) return std::nullopt;
  return resolve_git_path(folder, util::trim(std::string_view(trimmed).substr(7)));
}

HeadRef parse_head(std::string_view trimmed) {
  if (trimmed.size() >= 4 && trimmed.starts_with("ref:")) return HeadRef{util::trim(trimmed.substr(4)), {}};
  return HeadRef{std::nullopt, std::string(trimmed)};
}

std::optional<std::string> resolve_ref(const std::filesystem::path& common, std::string_view ref_name) {
  return resolve_ref_bounded(common, ref_name, 0);
}

std::optional<std::string> config_section_name(std::string_view section, std::string_view kind) {
  // "remote" and "branch" both have six letters, so one length serves both. `remote "origin"`
  // gives "origin"; a bare "remote" gives an empty name, not none.
  if (section.size() < 6 || section.substr(0, 6) != kind) return std::nullopt;
  std::string name = util::trim(section.substr(6));
  std::size_t a = 0, b = name.size();
  while (a < b && name[a] == '"') ++a;
  while (b > a && name[b - 1] == '"') --b;
  return name.substr(a, b - a);
}

std::optional<std::string> remote_url_from_config(std::string_view config,
                                                  const std::optional<std::string>& branch) {
  std::vector<std::pair<std::string, std::string>> remotes;
  std::optional<std::string> branch_remote;
  std::string section;
  for (std::string_view raw : lines_of(config)) {
    const std::string line = util::trim(raw);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      std::size_t a = 0, b = line.size();
      while (a < b && (line[a] == '[' || line[a] == ']')) ++a;
      while (b > a && (line[b - 1] == '[' || line[b - 1] == ']')) --b;
      // Stays in force for the lines below until the next header.
      section = line.substr(a, b - a);
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = util::trim(std::string_view(line).substr(0, eq));
    std::string value = util::trim(std::string_view(line).substr(eq + 1));
    if (auto name = config_section_name(section, "remote"); name && key == "url") {
      // Repeated URLs are all kept and the search below takes the first, whereas a repeated
      // "remote" in the branch section overwrites the earlier one.
      remotes.emplace_back(std::move(*name), std::move(value));
    } else if (auto bname = config_section_name(section, "branch");
               bname && branch && *bname == *branch && key == "remote") {
      branch_remote = std::move(value);
    }
  }
  if (remotes.empty()) return std::nullopt;
  const std::string wanted = branch_remote.value_or("origin");
  for (const auto& [name, url] : remotes)
    if (name == wanted) return url;
  // Also reached when the branch names a remote that has no URL here; "origin" is not tried a
  // second time then.
  return remotes.front().second;
}

}  // namespace vesk::desktop
