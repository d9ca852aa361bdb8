#pragma once
// The site-icon cache beside the database and the work of one icon request: a fresh icon or a
// fresh failure answers without a request; otherwise the site is fetched under the host's own
// lock (one fetch per host at a time) and the result stored.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "core/error.hpp"
#include "desktop/favicon_fetch.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
class App;
}
namespace vesk::platform {
class Clock;
}

namespace vesk::desktop {

// True when the file exists and was modified less than `seconds` whole seconds ago; a time in
// the future is not fresh.
bool modified_within(const std::filesystem::path& path, std::int64_t seconds);

// The 64 lower-case hex digits of SHA-256 over the host's bytes; names its files and its lock.
std::string host_key(const std::string& host);

// With at-rest encryption on, the cache must neither name nor show the lockbox's sites: SHA-256
// of a list of domains would recover the hosts, and an icon is the site's own picture. Its files
// are then named by a keyed hash of the host and the icons sealed, under keys derived from the app
// data key; such files end ".sealed-icon", ".keyed-miss" and ".sealed-tmp".
struct IconCacheKeys {
  util::SecureBytes naming;
  util::SecureBytes sealing;
};
// None for a key that is not 32 bytes.
std::optional<IconCacheKeys> icon_cache_keys(std::span<const std::uint8_t> data_key);
// The keys as the app's security state stands: none with at-rest encryption off, AppLocked while
// the app is locked (no key to name the files with). Takes and releases the security mutex.
[[nodiscard]] Result<std::optional<IconCacheKeys>> current_icon_cache_keys(core::App& app);
// 64 lower-case hex digits of BLAKE2b-256 of the host, keyed with `keys.naming`.
std::string keyed_host_key(const std::string& host, const IconCacheKeys& keys);

// The icon as "data:" + MIME + ";base64," + Base64, or none. Blocks on disk and network; run on
// the blocking pool. Cache files that cannot be read or written are ignored, never reported. The
// folder is kept 0700 and its files 0600. With `keys`, the files are the keyed ones, and the first
// call for a folder removes the plainly named files left from before (they name their hosts).
std::optional<std::string> favicon_worker(const std::filesystem::path& cache_dir, const std::string& host,
                                          const FetchContext& context, const IconCacheKeys* keys = nullptr);

}  // namespace vesk::desktop
