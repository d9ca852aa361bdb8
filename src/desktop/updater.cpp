#include "desktop/updater.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "desktop/minisign.hpp"

namespace vesk::desktop {
namespace {

Result<MinisignKey> build_key(const std::string& base64) {
  std::string file(base64.size(), '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(file.data()), file.size(), base64.data(), base64.size(),
                        nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return fail_message("The update key is damaged.");
  file.resize(length);
  return read_minisign_key(file);
}

auto install_failure(const char* step, int error = errno) {
  return fail_message(std::string("Couldn't install the update: ") + step + " (" + std::strerror(error) + ")");
}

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
  const int fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0700);
  if (fd < 0) return install_failure("creating the new program");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      ::close(fd);
      return install_failure("writing the new program", error);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return install_failure("flushing the new program", error);
  }
  if (::close(fd) != 0) return install_failure("closing the new program");
  return {};
}

}  // namespace

std::string staged_update_path(const std::string& program_path) { return program_path + ".update"; }

Result<std::optional<UpdateOffer>> check_for_update(const UpdaterSetup& setup, const UpdateFetch& fetch) {
  if (setup.endpoints.empty()) return fail_message("This build has no update feed.");
  std::optional<AppError> last;
  for (const auto& endpoint : setup.endpoints) {
    auto text = fetch(endpoint, setup.manifest_cap, "The update feed's answer is damaged.", DownloadEvents{});
    if (!text) {
      last = text.error();
      continue;
    }
    auto offer = read_update_manifest(*text, setup.platform);
    if (!offer) return fail(offer.error());
    if (compare_versions(offer->version, setup.current_version) <= 0) return std::optional<UpdateOffer>{};
    return std::optional<UpdateOffer>{std::move(*offer)};
  }
  return fail(*last);
}

Status install_update(const UpdaterSetup& setup, const UpdateOffer& offer, const UpdateFetch& fetch,
                      const DownloadEvents& events, const std::function<void()>& finished_download) {
  auto key = build_key(setup.public_key);
  if (!key) return fail(key.error());
  auto bytes = fetch(offer.url, setup.package_cap, "The update is larger than Vesk accepts.", events);
  if (!bytes) return fail(bytes.error());
  if (finished_download) finished_download();
  if (auto ok = verify_minisign(*key, offer.signature, *bytes); !ok) return ok;

  struct stat current{};
  if (::stat(setup.program_path.c_str(), &current) != 0) return install_failure("reading the running program");
  const std::string staged = staged_update_path(setup.program_path);
  if (auto ok = stage(staged, *bytes, current.st_mode & 07777); !ok) {
    ::unlink(staged.c_str());
    return ok;
  }
  if (::rename(staged.c_str(), setup.program_path.c_str()) != 0) {
    auto failed = install_failure("replacing the program");
    ::unlink(staged.c_str());
    return failed;
  }
  return flush_folder_of(setup.program_path);
}

}  // namespace vesk::desktop
