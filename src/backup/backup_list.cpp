/*
 * Finds the backups in a folder and gives each a time to sort by. The listing filters by name and
 * kind, takes size and last-write time from the directory entry, then lets the time in the file's
 * own header replace the latter when it can be read. Moving future dates to the back is a separate
 * step, which must follow the sort, for callers that know the current time. An unreadable size,
 * time or header costs an entry only that value, not its place in the list.
 */
#include "backup/backup_list.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "backup/backup_file.hpp"
#include "util/json.hpp"
#include "util/path.hpp"
#include "util/unicode.hpp"

namespace vesk::backup {
namespace {

namespace fs = std::filesystem;

// The 11 prefix bytes count too, so a header of up to 4085 bytes fits. A longer one is valid in a
// backup but fails the split here, and the entry falls back to its file time.
constexpr std::size_t kHeaderWindow = 4096;

bool has_backup_extension(const std::string& name) { return util::extension_of(name) == "veskbk"; }

// One read of at most 4096 bytes, as much as a single read gives. Only a regular file is read, and
// it is opened without blocking: a pipe or device named like a backup must not stall the listing.
std::optional<std::int64_t> header_time(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // Asks about the opened file and not its name, so the answer still holds if the name was given
  // to something else after the listing looked at it.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::uint8_t buffer[kHeaderWindow];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (n <= 0) return std::nullopt;
  // The payload view is cut off at the window's end, which does no harm as only the header is
  // used.
  auto split = split_backup_file(ByteView(buffer, static_cast<std::size_t>(n)));
  if (!split) return std::nullopt;
  auto header = deserialize_header(split->header);
  if (!header) return std::nullopt;
  return header->created_ms;
}

}  // namespace

bool is_copier_name(std::string_view name) {
  constexpr std::string_view prefix = "vesk-backup-", suffix = ".veskbk";
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  // The prefix has no dot and the suffix no dash, so the two cannot overlap in a name and the
  // length cannot wrap below zero.
  name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos) return false;
  // Split at the first dash, so a further one lands in the time part and fails the digit test:
  // "20250101-1200-2" gives the time "1200-2", six characters but not all digits.
  const std::string_view date = name.substr(0, dash), time = name.substr(dash + 1);
  const auto digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return date.size() >= 8 && digits(date) && (time.size() == 4 || time.size() == 6) && digits(time);
}

void rank_future_last(std::vector<BackupEntry>& entries, std::int64_t now_ms) {
  // An entry dated exactly `now_ms` stays in the front group.
  std::stable_partition(entries.begin(), entries.end(), [&](const BackupEntry& e) { return e.when_ms <= now_ms; });
}

std::int64_t file_time_ms(fs::file_time_type time) {
  const auto sys = std::chrono::file_clock::to_sys(time);
  const auto ms = std::chrono::floor<std::chrono::milliseconds>(sys.time_since_epoch()).count();
  return ms < 0 ? 0 : ms;
}

std::string serialize_backup_entry(const BackupEntry& e) {
  util::OrderedJson j;
  j["path"] = e.path;
  j["size"] = e.size;
  j["whenMs"] = e.when_ms;
  return util::dump_json(j);
}

std::string serialize_backup_entries(const std::vector<BackupEntry>& entries) {
  std::string out = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) out += (i ? "," : "") + serialize_backup_entry(entries[i]);
  return out + "]";
}

std::vector<BackupEntry> list_backups(const fs::path& folder) {
  std::vector<BackupEntry> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return out;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) {  // an entry the listing could not give is skipped
      ec.clear();
      continue;
    }
    const fs::path file = it->path();
    const std::string name = file.filename().string();
    if (!has_backup_extension(name)) continue;
    std::error_code kind_ec;
    const auto status = it->symlink_status(kind_ec);
    // Only folders and links are dropped here. A pipe goes on and is listed with its file time,
    // since header_time refuses it.
    if (kind_ec || fs::is_directory(status) || fs::is_symlink(status)) continue;
    BackupEntry entry;
    entry.file = file;
    entry.path = util::to_valid_utf8(file.string());
    std::error_code size_ec, time_ec;
    entry.size = it->file_size(size_ec);
    if (size_ec) entry.size = 0;
    const auto mtime = it->last_write_time(time_ec);
    entry.when_ms = time_ec ? 0 : file_time_ms(mtime);
    if (auto created = header_time(file)) entry.when_ms = *created;
    out.push_back(std::move(entry));
  }
  std::stable_sort(out.begin(), out.end(), [](const BackupEntry& a, const BackupEntry& b) {
    if (a.when_ms != b.when_ms) return a.when_ms > b.when_ms;
    return a.path > b.path;  // std::string compares bytes as unsigned char
  });
  return out;
}

}  // namespace vesk::backup
