/*
 * Turns image files into base64 data URLs and copies picked images into a wallpapers folder beside
 * the database. Both paths first settle the type from the file's extension, then read the whole
 * file into memory under one size cap. After that, one encodes the bytes and the other writes them
 * to a new file with a generated name. Failures come back as results, and no content is inspected.
 */
#include "desktop/image_files.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/file_system.hpp"
#include "core/safe_file.hpp"
#include "store/item_row.hpp"
#include "util/path.hpp"
#include "util/random.hpp"
#include "util/unicode.hpp"

namespace vesk::desktop {

namespace {

constexpr char kTooLarge[] = "That image is over 25 MB.";

struct ImageType {
  std::string_view ext;
  std::string_view mime;
};
// Extensions are stored in lower case without a dot, the form lower_extension returns; an
// upper-case entry would never match.
constexpr std::array<ImageType, 8> kImageTypes = {{{"png", "image/png"},
                                                   {"jpg", "image/jpeg"},
                                                   {"jpeg", "image/jpeg"},
                                                   {"webp", "image/webp"},
                                                   {"gif", "image/gif"},
                                                   {"bmp", "image/bmp"},
                                                   {"avif", "image/avif"},
                                                   {"svg", "image/svg+xml"}}};

// Gives none for a path without a file stem or with an extension that is not UTF-8. Only ASCII
// letters are folded, so "PNG" becomes "png".
std::optional<std::string> lower_extension(std::string_view path) {
  if (!util::file_stem_of(path)) return std::nullopt;
  std::string ext(util::extension_of(path));
  if (!util::is_valid_utf8(ext)) return std::nullopt;
  for (auto& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

// A write may take only part of the bytes, so the view shrinks by what was accepted and the loop
// goes on. An interrupted call is retried, and empty input succeeds without writing.
Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(core::io_error(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

std::optional<std::string_view> image_mime_for_extension(std::string_view path) {
  const auto ext = lower_extension(path);
  if (!ext) return std::nullopt;
  for (const auto& t : kImageTypes) {
    if (t.ext == *ext) return t.mime;
  }
  return std::nullopt;
}

Result<std::string> image_data_url(const std::string& path) {
  const auto mime = image_mime_for_extension(path);
  if (!mime) return fail_message("That isn't an image Vesk can show.");
  auto bytes = core::read_bytes_capped(path, kImageCap, kTooLarge);
  if (!bytes) return fail(bytes.error());
  // The macro's length counts the closing NUL: 3 bytes need 4 characters, so len is 5 and the
  // string is cut back to 4.
  const std::size_t len = sodium_base64_ENCODED_LEN(bytes->size(), sodium_base64_VARIANT_ORIGINAL);
  std::string encoded(len, '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(bytes->data()),
                    bytes->size(), sodium_base64_VARIANT_ORIGINAL);
  encoded.resize(len - 1);  // the encoder's closing NUL
  return "data:" + std::string(*mime) + ";base64," + encoded;
}

Result<std::string> wallpaper_import(const std::string& path, const std::string& db_path) {
  if (!image_mime_for_extension(path)) return fail_message("Pick a PNG, JPEG, WebP, GIF, BMP, AVIF or SVG image.");
  // Read through the cap, so a file that grows while it is copied is still refused.
  auto bytes = core::read_bytes_capped(path, kImageCap, kTooLarge);
  if (!bytes) return fail(bytes.error());
  const auto data_dir = util::parent_of(db_path);
  if (!data_dir) return fail_message("No data folder.");
  const std::string folder = util::join_path(*data_dir, "wallpapers");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail(AppError::io(ec.message()));
  // The type check above already ensured an extension, so the "png" fallback is not expected to
  // apply.
  const std::string target = util::join_path(folder, util::new_id() + "." + lower_extension(path).value_or("png"));
  // O_EXCL makes a name collision fail instead of overwriting an existing wallpaper. The umask
  // narrows the 0666 mode.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return fail(core::io_error(errno));
  auto written = write_all(fd, *bytes);
  // Closing can report a late write error, so its result counts towards success. It runs even
  // after a failed write, to release the descriptor.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(target.c_str());
    return fail(written ? core::io_error(errno) : written.error());
  }
  return util::to_valid_utf8(target);
}

}  // namespace vesk::desktop
