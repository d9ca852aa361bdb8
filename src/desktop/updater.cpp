/*
 * Finds a newer release, checks its signature and puts the package in the running program's place.
 * A check offers a version only if the signature's trusted comment names that version and this
 * platform; an install tests this again before the download and once more after verifying the
 * bytes. The new file is staged beside the program, flushed and renamed over it, so the program's
 * path names either the old file or the complete new one.
 */
#include "desktop/updater.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "desktop/minisign.hpp"

namespace vesk::desktop {
namespace {

// Decoded bytes are never more than their Base64 text, so a buffer of that size is enough and is
// cut to `length` afterwards. With no characters to ignore and no end pointer, libsodium refuses
// stray or trailing text such as a newline.
Result<MinisignKey> build_key(const std::string& base64) {
  std::string file(base64.size(), '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(file.data()), file.size(), base64.data(), base64.size(),
                        nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return fail_message("The update key is damaged.");
  file.resize(length);
  return read_minisign_key(file);
}

// The default argument is evaluated at each call, so it takes errno as it is there. `stage` saves
// the code before closing its file and passes it in, because close may change errno.
auto install_failure(const char* step, int error = errno) {
  return fail_message(std::string("Couldn't install the update: ") + step + " (" + std::strerror(error) + ")");
}

// Flushing a file doesn't cover its name; the folder entry that the rename changed needs an fsync
// of its own. "/opt/vesk" gives "/opt", "/vesk" gives "/", and a bare "vesk" gives ".".
Status flush_folder_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return install_failure("opening the program's folder");
  const int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) return install_failure("flushing the program's folder");
  return {};
}

// Writes the verified bytes beside the program, flushed, with the program's mode.
Status stage(const std::string& staged, const std::string& bytes, mode_t mode) {
  ::unlink(staged.c_str());  // a stale copy from an interrupted install
  // O_EXCL makes the open fail if anything has taken the name since the unlink. The mode 0700
  // holds only until fchmod sets the final one.
  const int fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0700);
  if (fd < 0) return install_failure("creating the new program");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write may take fewer bytes than asked, so the loop goes on from `done`. A result of 0
    // would repeat without end and is treated as EIO.
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      ::close(fd);
      return install_failure("writing the new program", error);
    }
    done += static_cast<std::size_t>(n);
  }
  // fchmod isn't narrowed by the umask, as the mode given to open is.
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return install_failure("flushing the new program", error);
  }
  if (::close(fd) != 0) return install_failure("closing the new program");
  return {};
}

// The release a signature's trusted comment names: "version:0.6.0 platform:linux-x86_64", its
// fields apart by spaces or tabs, other fields (minisign's "timestamp:", "file:") allowed, none twice.
struct SignedRelease {
  std::string version;
  std::string platform;
};

// Cuts the comment at spaces and tabs. Two separators in a row give an empty field, which matches
// neither name and is skipped.
std::optional<SignedRelease> read_release_comment(std::string_view comment) {
  std::optional<std::string> version, platform;
  std::size_t at = 0;
  while (at < comment.size()) {
    const std::size_t end = std::min(comment.find_first_of(" \t", at), comment.size());
    const std::string_view field = comment.substr(at, end - at);
    at = end + 1;
    for (auto [name, slot] : {std::pair{std::string_view("version:"), &version}, std::pair{std::string_view("platform:"), &platform}}) {
      if (!field.starts_with(name)) continue;
      // A repeated field or one without a value voids the whole comment, so a second "version:"
      // can't override the first.
      if (*slot || field.size() == name.size()) return std::nullopt;
      *slot = std::string(field.substr(name.size()));
    }
  }
  if (!version || !platform) return std::nullopt;
  return SignedRelease{std::move(*version), std::move(*platform)};
}

// The manifest is not signed; only what the signature's comment says about the package counts.
Status check_signed_release(const UpdaterSetup& setup, const UpdateOffer& offer, std::string_view comment) {
  const auto release = read_release_comment(comment);
  if (!release) return fail_message("The update's signature doesn't say which version it holds.");
  // Compared as text: "1.2" and "1.2.0" differ here although compare_versions calls them equal.
  if (release->version != offer.version) return fail_message("The update's signature is for another version.");
  if (release->platform != setup.platform) return fail_message("The update's signature is for another computer.");
  // Equal is not newer, and a correctly signed older package is refused as well.
  if (compare_versions(release->version, setup.current_version) <= 0)
    return fail_message("The update isn't newer than this Vesk.");
  return {};
}

}  // namespace

std::string staged_update_path(const std::string& program_path) { return program_path + ".update"; }

Result<std::optional<UpdateOffer>> check_for_update(const UpdaterSetup& setup, const UpdateFetch& fetch) {
  // A build made without a feed (one's own) has nothing newer to hear of.
  if (setup.endpoints.empty()) return std::optional<UpdateOffer>{};
  std::optional<AppError> last;
  // Only a failed fetch moves on to the next endpoint. Once a manifest has arrived its outcome is
  // final, be it damaged, not newer or wrongly signed.
  for (const auto& endpoint : setup.endpoints) {
    auto text = fetch(endpoint, setup.manifest_cap, "The update feed's answer is damaged.", DownloadEvents{});
    if (!text) {
      last = text.error();
      continue;
    }
    auto offer = read_update_manifest(*text, setup.platform);
    if (!offer) return fail(offer.error());
    if (compare_versions(offer->version, setup.current_version) <= 0) return std::optional<UpdateOffer>{};
    // Refused before it is offered, so no toast promises a version the package isn't.
    auto key = build_key(setup.public_key);
    if (!key) return fail(key.error());
    auto comment = minisign_trusted_comment(*key, offer->signature);
    if (!comment) return fail(comment.error());
    if (auto ok = check_signed_release(setup, *offer, *comment); !ok) return fail(ok.error());
    return std::optional<UpdateOffer>{std::move(*offer)};
  }
  // `last` is set by now: the list isn't empty, and the loop ends here only if every fetch failed.
  return fail(*last);
}

Status install_update(const UpdaterSetup& setup, const UpdateOffer& offer, const UpdateFetch& fetch,
                      const DownloadEvents& events, const std::function<void()>& finished_download) {
  auto key = build_key(setup.public_key);
  if (!key) return fail(key.error());
  // Nothing is fetched for an offer whose signature names another release.
  auto comment = minisign_trusted_comment(*key, offer.signature);
  if (!comment) return fail(comment.error());
  if (auto ok = check_signed_release(setup, offer, *comment); !ok) return ok;
  auto bytes = fetch(offer.url, setup.package_cap, "The update is larger than Vesk accepts.", events);
  if (!bytes) return fail(bytes.error());
  // Called before the package is verified, so it reports the end of the download and not that the
  // package was accepted.
  if (finished_download) finished_download();
  auto verified = verify_minisign(*key, offer.signature, *bytes);
  if (!verified) return fail(verified.error());
  if (auto ok = check_signed_release(setup, offer, *verified); !ok) return ok;

  struct stat current{};
  if (::stat(setup.program_path.c_str(), &current) != 0) return install_failure("reading the running program");
  const std::string staged = staged_update_path(setup.program_path);
  // The mask keeps the permission, set-id and sticky bits and drops the file type that st_mode
  // also holds.
  if (auto ok = stage(staged, *bytes, current.st_mode & 07777); !ok) {
    ::unlink(staged.c_str());
    return ok;
  }
  // rename doesn't work across file systems, so the staged file has to sit in the program's own
  // folder.
  if (::rename(staged.c_str(), setup.program_path.c_str()) != 0) {
    // The message is built before the unlink, which could change errno.
    auto failed = install_failure("replacing the program");
    ::unlink(staged.c_str());
    return failed;
  }
  return flush_folder_of(setup.program_path);
}

}  // namespace vesk::desktop
