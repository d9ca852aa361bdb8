#pragma once
// The site-icon cache beside the database and the work of one icon request: a fresh icon or a
// fresh failure answers without a request; otherwise the site is fetched under the host's own
// lock (one fetch per host at a time) and the result stored.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "desktop/favicon_fetch.hpp"

namespace vesk::desktop {

// True when the file exists and was modified less than `seconds` whole seconds ago; a time in
// the future is not fresh.
bool modified_within(const std::filesystem::path& path, std::int64_t seconds);

// The 64 lower-case hex digits of SHA-256 over the host's bytes; names its files and its lock.
std::string host_key(const std::string& host);

// The icon as "data:" + MIME + ";base64," + Base64, or none. Blocks on disk and network; run on
// the blocking pool. Cache files that cannot be read or written are ignored, never reported.
std::optional<std::string> favicon_worker(const std::filesystem::path& cache_dir, const std::string& host,
                                          const FetchContext& context);

}  // namespace vesk::desktop
