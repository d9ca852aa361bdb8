/*
 * Finds a site's icon and keeps it on disk, so that later requests need no network. favicon_worker
 * runs the whole path: it names the host's files, takes that host's lock, tries the stored icon,
 * then a recent miss marker, then a fetch, and answers with a data: address or nothing. With keys,
 * the names are keyed hashes and the icons are sealed; without them, names are plain SHA-256 and
 * icons are stored as they are. Trouble with the disk costs only the caching, not the answer.
 */
#include "desktop/favicon_cache.hpp"

#include <fcntl.h>
#include <openssl/sha.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "core/safe_file.hpp"
#include "core/keys.hpp"
#include "crypto/seal.hpp"
#include "desktop/favicon_page.hpp"
#include "store/item_row.hpp"
#include "util/random.hpp"
#include "util/unicode.hpp"

namespace vesk::desktop {
namespace {

namespace fs = std::filesystem;

// 30 days of 86,400 seconds. A stored icon younger than this is answered without any request.
constexpr std::int64_t kFreshIconSeconds = 2'592'000;
// One day, during which a host that gave no icon is not asked again.
constexpr std::int64_t kFreshMissSeconds = 86'400;
constexpr std::size_t kMaxIconLinks = 4;
constexpr std::size_t kSealOverhead = 40;  // nonce and tag
// A folder with more entries than this is not swept to its end.
constexpr std::size_t kSweepCap = 100'000;

// Where one host's files live, and whether their contents are sealed.
struct HostFiles {
  // The hashed host as 64 hex digits, plain or keyed.
  std::string key;
  // Borrowed from the caller; null means the plain cache. It also picks the file endings, which is
  // how the sweep tells plain files from keyed ones.
  const IconCacheKeys* keys = nullptr;
  std::string icon() const { return key + (keys ? ".sealed-icon" : ".icon"); }
  std::string miss() const { return key + (keys ? ".keyed-miss" : ".miss"); }
  std::string tmp_suffix() const { return keys ? ".sealed-tmp" : ".tmp"; }
};

std::string hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 15]);
  }
  return out;
}

// One lock per host for the life of the process, so two requests for a host never fetch at once.
std::shared_ptr<std::mutex> host_lock(const std::string& key) {
  // This mutex guards only the table and is released on return. Callers then wait on the host's
  // own mutex, so a slow fetch for one host does not hold up the others.
  static std::mutex table_mu;
  static std::map<std::string, std::shared_ptr<std::mutex>> table;
  std::lock_guard<std::mutex> hold(table_mu);
  auto& entry = table[key];
  if (!entry) entry = std::make_shared<std::mutex>();
  return entry;
}

// At most `max` bytes of a regular file; none when unreadable.
std::optional<std::string> read_bytes_capped(const fs::path& path, std::size_t max) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer. The fstat below then turns away
  // whatever is not a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  std::string out;
  while (ok && out.size() < max) {
    char buf[16384];
    const ssize_t n = ::read(fd, buf, std::min(sizeof buf, max - out.size()));
    if (n < 0) ok = false;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return out;
}

bool write_synced(const fs::path& path, const std::string& bytes, bool exclusive) {
  // O_NOFOLLOW refuses a symlink at the final name. An exclusive write fails if the name is taken,
  // as wanted for temporary files; otherwise old content is cut, as for miss markers.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (exclusive ? O_EXCL : O_TRUNC), 0600);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0;  // an existing file too
  // write may take fewer bytes than offered, so each round goes on from where the last one
  // stopped.
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0)
      ok = false;
    else
      done += static_cast<std::size_t>(n);
  }
  // The system call stands first in each condition so that it runs even after an earlier failure;
  // the descriptor is closed on each path, and an earlier error is kept.
  ok = ::fsync(fd) == 0 && ok;
  return ::close(fd) == 0 && ok;
}

std::string hyphenated_uuid() {
  std::string id = util::new_id();
  // The positions count the hyphens already inserted, so a 32-character id becomes groups of 8, 4,
  // 4, 4 and 12.
  for (std::size_t at : {8u, 13u, 18u, 23u}) id.insert(at, 1, '-');
  return id;
}

std::string data_address(const std::string& bytes) {
  auto mime = sniff_image_mime(bytes);
  if (!mime) return {};
  // The length macro includes the NUL that sodium writes: 3 bytes of input need 4 characters plus
  // 1, and the resize below cuts the 5 back to 4.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return "data:" + *mime + ";base64," + text;
}

// Judged by size and content alone, not by a type the server claims.
bool is_icon(const std::optional<FetchResult>& fetched) {
  return fetched && fetched->body.size() <= kMaxIconBytes && sniff_image_mime(fetched->body).has_value();
}

// favicon.ico at the root, then the first icon links of the home page's head.
std::optional<std::string> fetch_icon(const std::string& host, const FetchContext& context) {
  auto page = parse_http_url("https://" + host + "/");
  if (!page) return std::nullopt;
  auto icon_url = parse_http_url("favicon.ico", &*page);
  if (icon_url) {
    auto icon = fetch_capped(*icon_url, context);
    if (is_icon(icon)) return std::move(icon->body);
  }
  // Reached only when favicon.ico gave no usable image, so many hosts need just one request.
  auto home = fetch_capped(*page, context);
  if (!home) return std::nullopt;
  const std::string text = util::to_valid_utf8(home->body);
  std::size_t tried = 0;
  for (const auto& href : icon_link_hrefs(text)) {
    // Links without a usable address count towards the limit too.
    if (tried == kMaxIconLinks) break;
    ++tried;
    if (!href) continue;
    // Resolved against the address the page finally came from, so relative links still work after
    // a redirect.
    auto target = parse_http_url(*href, &home->final_url);
    if (!target) continue;
    auto icon = fetch_capped(*target, context);
    if (is_icon(icon)) return std::move(icon->body);
  }
  return std::nullopt;
}

// The folder with its parents, private to us like the rest of the data folder: an existing one is
// made 0700 too.
bool make_cache_dir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return false;
  struct stat st {};
  // lstat does not follow links, so a symlink standing in the folder's place is refused.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if ((st.st_mode & 07777) != 0700) (void)::chmod(dir.c_str(), 0700);
  return true;
}

// The icon as it is kept on disk: itself, or sealed with its file name as associated data so that
// a file moved to another host's name does not open.
std::optional<std::string> disk_form(const HostFiles& files, const std::string& bytes) {
  if (!files.keys) return bytes;
  auto blob = crypto::seal(files.keys->sealing.span(), crypto::as_bytes(files.key), crypto::as_bytes(bytes));
  if (!blob) return std::nullopt;
  return std::string(blob->begin(), blob->end());
}

std::optional<std::string> read_icon(const fs::path& dir, const HostFiles& files) {
  // Reads one byte past the limit, so an oversized file fails the caller's size check instead of
  // passing as a cut-off icon. A sealed file that is longer still loses its end here and does not
  // open.
  auto bytes = read_bytes_capped(dir / files.icon(), kMaxIconBytes + (files.keys ? kSealOverhead : 0) + 1);
  if (!bytes || !files.keys) return bytes;
  auto opened = crypto::open_sealed(files.keys->sealing.span(), crypto::as_bytes(files.key), crypto::as_bytes(*bytes));
  if (!opened) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(opened->data()), opened->size());
}

void store_icon(const fs::path& dir, const HostFiles& files, const std::string& bytes) {
  if (!make_cache_dir(dir)) return;
  const auto kept = disk_form(files, bytes);
  if (!kept) return;
  std::error_code ec;
  const fs::path tmp = dir / (files.key + "-" + hyphenated_uuid() + files.tmp_suffix());
  // The icon is written whole under a unique name and then put in place, so a reader finds the old
  // icon or the complete new one. If either step fails, the temporary file goes and an earlier
  // icon stays.
  if (!write_synced(tmp, *kept, true) || !core::replace_file(tmp.string(), (dir / files.icon()).string())) fs::remove(tmp, ec);
  // The host has just served an icon, so a leftover marker no longer applies.
  fs::remove(dir / files.miss(), ec);
}

void mark_miss(const fs::path& dir, const HostFiles& files) {
  // Writing over an existing marker renews its modification time and so starts the day again; only
  // that time is consulted, not the text.
  if (make_cache_dir(dir)) (void)write_synced(dir / files.miss(), "unavailable", false);
}

// Matches 64 lower-case hex digits followed by an ending used without keys. ".sealed-icon",
// ".keyed-miss" and ".sealed-tmp" do not match, so the files in current use survive the sweep.
bool is_plain_name(const std::string& name) {
  const auto hex_run = [&](std::size_t from, std::size_t n) {
    if (name.size() < from + n) return false;
    return std::all_of(name.begin() + from, name.begin() + from + n,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  };
  if (!hex_run(0, 64)) return false;
  const std::string rest = name.substr(64);
  return rest == ".icon" || rest == ".miss" || (rest.starts_with("-") && rest.ends_with(".tmp"));
}

// Once per folder and process, with the keyed names in use: files named by the plain SHA-256 of
// their host go, since those names give the host away. They are only copies of what the sites serve.
void sweep_plain_files(const fs::path& dir) {
  static std::mutex mu;
  static std::set<std::string> swept;
  {
    std::lock_guard<std::mutex> hold(mu);
    // The folder is marked before the sweep starts, so other threads neither repeat it nor wait
    // for it.
    if (!swept.insert(dir.string()).second) return;
  }
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  for (std::size_t seen = 0; !ec && it != end && seen < kSweepCap; it.increment(ec), ++seen) {
    const std::string name = it->path().filename().string();
    // Kept apart from ec, which ends the loop: one file that can't be removed must not stop the
    // sweep.
    std::error_code ignored;
    if (is_plain_name(name) && !it->is_directory(ignored)) fs::remove(it->path(), ignored);
  }
}

}  // namespace

// False for a missing file and for a time in the future, so setting the clock back does not keep a
// file fresh. The limit itself is already too old: a marker aged exactly 86,400 seconds no longer
// counts.
bool modified_within(const fs::path& path, std::int64_t seconds) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  using namespace std::chrono;
  const nanoseconds mtime{static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
  const auto now = duration_cast<nanoseconds>(system_clock::now().time_since_epoch());
  if (mtime > now) return false;
  return duration_cast<std::chrono::seconds>(now - mtime).count() < seconds;
}

std::string host_key(const std::string& host) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(host.data()), host.size(), digest);
  return hex(digest, sizeof digest);
}

std::optional<IconCacheKeys> icon_cache_keys(std::span<const std::uint8_t> data_key) {
  // The derivation reads a fixed number of bytes from the pointer, so any other length must be
  // refused first.
  if (data_key.size() != crypto_kdf_KEYBYTES) return std::nullopt;
  util::ensure_sodium();
  IconCacheKeys keys{util::SecureBytes(32), util::SecureBytes(32)};
  // Sub-keys of their own, so the data key itself only ever seals items.
  crypto_kdf_derive_from_key(keys.naming.data(), keys.naming.size(), 1, "vfavicon", data_key.data());
  // The numbers 1 and 2 keep the two keys apart under one context. Changing a number or the
  // context would leave existing cache files unfindable or unopenable.
  crypto_kdf_derive_from_key(keys.sealing.data(), keys.sealing.size(), 2, "vfavicon", data_key.data());
  return keys;
}

// Has three outcomes: an error, success without keys when the app has no data key, or success with
// both keys. Callers must tell the first two apart, because only the second allows the plain
// cache.
Result<std::optional<IconCacheKeys>> current_icon_cache_keys(core::App& app) {
  auto data_key = core::Keys::data_key(app);
  if (!data_key) return fail(data_key.error());
  if (!*data_key) return std::optional<IconCacheKeys>{};
  auto keys = icon_cache_keys((*data_key)->span());
  if (!keys) return fail(AppError::app_locked());  // no usable key: as good as locked
  return std::optional<IconCacheKeys>(std::move(*keys));
}

// A keyed BLAKE2b hash: without the naming key, a file name can't be matched to a host by hashing
// likely names.
std::string keyed_host_key(const std::string& host, const IconCacheKeys& keys) {
  unsigned char digest[32];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(host.data()), host.size(),
                     keys.naming.data(), keys.naming.size());
  return hex(digest, sizeof digest);
}

std::optional<std::string> favicon_worker(const fs::path& dir, const std::string& host,
                                          const FetchContext& context, const IconCacheKeys* keys) {
  const HostFiles files{keys ? keyed_host_key(host, *keys) : host_key(host), keys};
  if (keys) sweep_plain_files(dir);
  // A second request for the same host waits here, and then usually finds the icon or the marker
  // left by the first.
  const auto lock = host_lock(files.key);
  std::lock_guard<std::mutex> hold(*lock);

  const fs::path icon_path = dir / files.icon();
  std::optional<std::string> stale;
  // A stored file that is unreadable, won't open, is too large or is no image is treated as
  // absent.
  if (auto bytes = read_icon(dir, files); bytes && bytes->size() <= kMaxIconBytes && sniff_image_mime(*bytes)) {
    if (modified_within(icon_path, kFreshIconSeconds)) return data_address(*bytes);
    // Too old to answer straight away, but kept as the fallback if no new icon can be had.
    stale = std::move(bytes);
  }
  std::optional<std::string> result;
  // A recent miss also holds back the fetch for an old icon, so the old one is answered until the
  // marker expires.
  if (modified_within(dir / files.miss(), kFreshMissSeconds)) {
    result = std::move(stale);
  } else if (auto fresh = fetch_icon(host, context);
             fresh && fresh->size() <= kMaxIconBytes && sniff_image_mime(*fresh)) {
    // Storing reports no failure; the fetched icon is answered either way.
    store_icon(dir, files, *fresh);
    result = std::move(fresh);
  } else {
    mark_miss(dir, files);
    result = std::move(stale);
  }
  if (!result) return std::nullopt;
  std::string address = data_address(*result);
  if (address.empty()) return std::nullopt;
  return address;
}

}  // namespace vesk::desktop
