#pragma once
// Our own updater: asks the feed for its manifest, offers a newer version, downloads the package
// with a size cap, checks its minisign signature against the build's key, stages it beside the
// running program and moves it over the program with one rename. Runs on a worker thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "desktop/update_manifest.hpp"

namespace vesk::desktop {

// What the page hears of a download: "Started" with the announced length, "Progress" per chunk.
struct DownloadEvents {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::size_t chunk)> progress;
};

// One HTTPS GET of at most `cap` body bytes; fails with a sentence of its own, and with
// `too_large` when the body (announced or received) is over the cap.
using UpdateFetch = std::function<Result<std::string>(const std::string& url, std::size_t cap,
                                                       const std::string& too_large, const DownloadEvents& events)>;

struct UpdaterSetup {
  std::vector<std::string> endpoints;  // the feed's manifest addresses, tried in order
  std::string public_key;              // Base64 of the minisign public-key file
  std::string platform;                // update_platform()
  std::string current_version;
  std::string program_path;            // the file the update replaces
  std::size_t manifest_cap = 64 * 1024;
  std::size_t package_cap = 256u << 20;
};

// The trusted comment of every package's signature names the release it signs, as the release is
// signed with `minisign -S -t "version:0.6.0 platform:linux-x86_64"`: the manifest is not signed,
// so only that comment says what the package is. Fields are apart by spaces or tabs; other fields
// may come too.

// A newer version than the running one, or none (also for a build without endpoints). Fails with
// the last endpoint's failure, the manifest's, or the signature's when its trusted comment does not
// name the offered version for this platform.
[[nodiscard]] Result<std::optional<UpdateOffer>> check_for_update(const UpdaterSetup& setup, const UpdateFetch& fetch);

// Downloads, verifies and installs `offer`, then calls `finished_download` between the download
// and the install. On any failure the program file is unchanged and nothing staged is left:
// "The update key is damaged.", the fetch's sentence, "The update is larger than Vesk accepts.",
// the signature's sentences ("The update's signature doesn't say which version it holds.", "… is
// for another version.", "… is for another computer.", "The update isn't newer than this Vesk."),
// or "Couldn't install the update: {reason}".
[[nodiscard]] Status install_update(const UpdaterSetup& setup, const UpdateOffer& offer, const UpdateFetch& fetch,
                                    const DownloadEvents& events, const std::function<void()>& finished_download);

// The staged file's path for a program path.
std::string staged_update_path(const std::string& program_path);

}  // namespace vesk::desktop
