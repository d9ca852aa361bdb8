#include "desktop/favicon_cache.hpp"

#include <fcntl.h>
#include <openssl/sha.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

#include "desktop/favicon_page.hpp"
#include "desktop/safe_file.hpp"
#include "store/item_row.hpp"
#include "util/unicode.hpp"

namespace vesk::desktop {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kFreshIconSeconds = 2'592'000;
constexpr std::int64_t kFreshMissSeconds = 86'400;
constexpr std::size_t kMaxIconLinks = 4;

// One lock per host for the life of the process, so two requests for a host never fetch at once.
std::shared_ptr<std::mutex> host_lock(const std::string& key) {
  static std::mutex table_mu;
  static std::map<std::string, std::shared_ptr<std::mutex>> table;
  std::lock_guard<std::mutex> hold(table_mu);
  auto& entry = table[key];
  if (!entry) entry = std::make_shared<std::mutex>();
  return entry;
}

// At most `max` bytes of a regular file; none when unreadable.
std::optional<std::string> read_bytes_capped(const fs::path& path, std::size_t max) {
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
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC), 0644);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0)
      ok = false;
    else
      done += static_cast<std::size_t>(n);
  }
  ok = ::fsync(fd) == 0 && ok;
  return ::close(fd) == 0 && ok;
}

std::string hyphenated_uuid() {
  std::string id = store::new_id();
  for (std::size_t at : {8u, 13u, 18u, 23u}) id.insert(at, 1, '-');
  return id;
}

std::string data_address(const std::string& bytes) {
  auto mime = sniff_image_mime(bytes);
  if (!mime) return {};
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return "data:" + *mime + ";base64," + text;
}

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
  auto home = fetch_capped(*page, context);
  if (!home) return std::nullopt;
  const std::string text = util::to_valid_utf8(home->body);
  std::size_t tried = 0;
  for (const auto& href : icon_link_hrefs(text)) {
    if (tried == kMaxIconLinks) break;
    ++tried;
    if (!href) continue;
    auto target = parse_http_url(*href, &home->final_url);
    if (!target) continue;
    auto icon = fetch_capped(*target, context);
    if (is_icon(icon)) return std::move(icon->body);
  }
  return std::nullopt;
}

void store_icon(const fs::path& dir, const std::string& key, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return;
  const fs::path tmp = dir / (key + "-" + hyphenated_uuid() + ".tmp");
  if (!write_synced(tmp, bytes, true) || !replace_file(tmp.string(), (dir / (key + ".icon")).string())) fs::remove(tmp, ec);
  fs::remove(dir / (key + ".miss"), ec);
}

void mark_miss(const fs::path& dir, const std::string& key) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!ec) (void)write_synced(dir / (key + ".miss"), "unavailable", false);
}

}  // namespace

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
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : digest) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

std::optional<std::string> favicon_worker(const fs::path& dir, const std::string& host,
                                          const FetchContext& context) {
  const std::string key = host_key(host);
  const auto lock = host_lock(key);
  std::lock_guard<std::mutex> hold(*lock);

  const fs::path icon_path = dir / (key + ".icon");
  std::optional<std::string> stale;
  if (auto bytes = read_bytes_capped(icon_path, kMaxIconBytes + 1);
      bytes && bytes->size() <= kMaxIconBytes && sniff_image_mime(*bytes)) {
    if (modified_within(icon_path, kFreshIconSeconds)) return data_address(*bytes);
    stale = std::move(bytes);
  }
  std::optional<std::string> result;
  if (modified_within(dir / (key + ".miss"), kFreshMissSeconds)) {
    result = std::move(stale);
  } else if (auto fresh = fetch_icon(host, context);
             fresh && fresh->size() <= kMaxIconBytes && sniff_image_mime(*fresh)) {
    store_icon(dir, key, *fresh);
    result = std::move(fresh);
  } else {
    mark_miss(dir, key);
    result = std::move(stale);
  }
  if (!result) return std::nullopt;
  std::string address = data_address(*result);
  if (address.empty()) return std::nullopt;
  return address;
}

}  // namespace vesk::desktop
