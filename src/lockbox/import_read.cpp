/*
 * Reads an export into a SecureBytes buffer, hands it on as text or Base64, and lets that one file
 * be deleted later. Both readers go through read_export and record the path once it has succeeded;
 * delete_file compares the path it is given with that record, unlinks the file and clears the
 * record. The record is shared between calls and guarded by last_import_mu. Paths are compared by
 * their text alone, split into components.
 */
#include "lockbox/import_read.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "core/app_state.hpp"
#include "lockbox/import_state.hpp"
#include "util/mutex.hpp"
#include "util/fd.hpp"
#include "util/unicode.hpp"

namespace vesk::lockbox {
namespace {

constexpr const char* kOverSize = "That file is over 60 MB, which is bigger than any password export.";

AppError errno_error(int code) { return AppError::io(std::strerror(code)); }

using util::Fd;

// A copy of the first `size` bytes; the old buffer wipes itself when dropped.
util::SecureBytes resized(const util::SecureBytes& from, std::size_t used, std::size_t size) {
  util::SecureBytes to(size);
  // The smaller of the two serves both uses: growing copies the bytes in use, and trimming passes
  // the same number for both.
  const std::size_t kept = std::min(used, size);
  if (kept > 0) std::memcpy(to.data(), from.data(), kept);  // an empty buffer may have no storage
  return to;
}

std::string decode_utf16(const std::vector<char16_t>& units) {
  std::string out;
  // A unit needs at most three UTF-8 bytes, and a pair needs four for its two units, so the string
  // doesn't grow past this and leaves no half-built copy in freed memory.
  out.reserve(units.size() * 3);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The bound on i + 1 keeps a high
    // half at the very end from reading past the units.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      util::append_utf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (char32_t{units[i + 1]} - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      // Replaces this one unit only; the unit after it is still decoded by itself.
      util::append_utf8(out, 0xFFFD);
    } else {
      util::append_utf8(out, u);
    }
  }
  return out;
}

// The form in which two paths are compared. The views point into the text that was split, which
// must outlive them. Equality is byte by byte, so case counts, in the drive letter too.
struct SplitPath {
  std::string_view prefix;  // a Windows drive such as "C:"
  bool rooted = false;
  std::vector<std::string_view> parts;
  bool operator==(const SplitPath&) const = default;
};

SplitPath split_path(std::string_view text, PathStyle style) {
  auto is_sep = [style](char c) { return c == '/' || (style == PathStyle::Windows && c == '\\'); };
  SplitPath out;
  if (style == PathStyle::Windows && text.size() >= 2 && text[1] == ':' &&
      ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
    out.prefix = text.substr(0, 2);
    text.remove_prefix(2);
  }
  // Read after the drive is taken off, so "C:\a" is rooted, "C:a" is not, and the two stay
  // different.
  out.rooted = !text.empty() && is_sep(text.front());
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && !is_sep(text[end])) ++end;
    const std::string_view part = text.substr(start, end - start);
    // "." counts only where it leads a relative path, as "./a" and "a" differ.
    const bool leading_dot = part == "." && out.parts.empty() && !out.rooted && start == 0;
    // Doubled and trailing separators give empty parts, which are dropped: "/a//b/" leaves a and
    // b. ".." is kept as an ordinary part, since what it leads to can depend on links on disk.
    if (!part.empty() && (part != "." || leading_dot)) out.parts.push_back(part);
    start = end + 1;
  }
  return out;
}

}  // namespace

// Looks twice: by name, so a folder or device is refused before it is opened, and then through the
// descriptor, since the name may lead to something else by then.
Result<util::SecureBytes> read_export(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail(errno_error(errno));
  if (!S_ISREG(st.st_mode)) return fail_message("Pick an export file.");
  if (static_cast<std::uint64_t>(st.st_size) > kMaxExportBytes) return fail_message(kOverSize);

  // Non-blocking, so a path swapped for a pipe since the look cannot hang the read.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return fail(errno_error(errno));
  if (::fstat(fd.get(), &st) != 0) return fail(errno_error(errno));
  if (!S_ISREG(st.st_mode)) return fail_message("Pick an export file.");

  // One byte beyond the limit tells a file that grew past it since the look.
  constexpr std::size_t kCap = kMaxExportBytes + 1;
  // The spare byte lets the end of the file show without growing the buffer: a 100-byte file gets
  // 101 bytes, one read fills 100 and the next returns 0.
  std::size_t capacity = std::min<std::size_t>(static_cast<std::size_t>(st.st_size) + 1, kCap);
  util::SecureBytes buffer(capacity);
  std::size_t used = 0;
  for (;;) {
    if (used == capacity) {
      // A full buffer at the cap already proves the file too big, so the rest is left unread.
      if (capacity == kCap) break;
      capacity = std::min(capacity * 2, kCap);
      buffer = resized(buffer, used, capacity);
    }
    const ssize_t n = ::read(fd.get(), buffer.data() + used, capacity - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_error(errno));
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  if (used > kMaxExportBytes) return fail_message(kOverSize);
  // Trimmed so that size() is the number of bytes read and not the capacity.
  return resized(buffer, used, used);
}

std::vector<char16_t> utf16_units(std::span<const std::uint8_t> bytes, bool big_endian) {
  std::vector<char16_t> units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // The bytes 01 02 give 0x0102 in big-endian order and 0x0201 in little-endian order.
    const auto hi = big_endian ? bytes[i] : bytes[i + 1];
    const auto lo = big_endian ? bytes[i + 1] : bytes[i];
    units.push_back(static_cast<char16_t>(hi << 8 | lo));
  }
  return units;
}

std::string decode_export_text(std::span<const std::uint8_t> bytes) {
  auto as_text = [](std::span<const std::uint8_t> b) {
    return util::to_valid_utf8({reinterpret_cast<const char*>(b.data()), b.size()});
  };
  // Too short for a mark, and the tests below read the first two bytes.
  if (bytes.size() < 2) return as_text(bytes);
  const bool little = bytes[0] == 0xFF && bytes[1] == 0xFE;
  const bool big = bytes[0] == 0xFE && bytes[1] == 0xFF;
  if (little || big) {
    auto units = utf16_units(bytes.subspan(2), big);
    std::string text = decode_utf16(units);
    // The units are one more plain copy of the export, and a vector doesn't clear its memory when
    // freed.
    util::wipe(units.data(), units.size() * sizeof(char16_t));
    return text;
  }
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return as_text(bytes.subspan(3));
  return as_text(bytes);
}

PathStyle native_path_style() {
#ifdef _WIN32
  return PathStyle::Windows;
#else
  return PathStyle::Posix;
#endif
}

bool same_path(std::string_view a, std::string_view b, PathStyle style) {
  return split_path(a, style) == split_path(b, style);
}

Result<std::string> ImportFiles::read_file(core::AppState& state, const std::string& path) {
  auto bytes = read_export(path);
  if (!bytes) return fail(bytes.error());
  std::string text = decode_export_text(bytes->span());
  // Comes after the read has succeeded, so a failed one leaves the earlier path in place.
  remember(state, path);
  return text;
}

Result<std::string> ImportFiles::read_bytes(core::AppState& state, const std::string& path) {
  auto bytes = read_export(path);
  if (!bytes) return fail(bytes.error());
  remember(state, path);
  // The length counts the terminating NUL, which sodium also writes. One byte gives 5 characters
  // and 4 after the pop; an empty file gives 1 and then an empty string.
  std::string text(sodium_base64_ENCODED_LEN(bytes->size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes->data(), bytes->size(), sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the library's terminating NUL
  return text;
}

ImportState& ImportFiles::part(core::AppState& state) { return state.import_files(core::Pass<ImportFiles>()); }

void ImportFiles::remember(core::AppState& state, const std::string& path) {
  ImportState& files = part(state);
  util::MutexLock hold(files.last_import_mu);
  files.last_import = path;
}

Status ImportFiles::delete_file(core::AppState& state, const std::string& path, PathStyle style) {
  ImportState& files = part(state);
  // Held from the comparison to the reset, so a read on another thread can't swap the path in
  // between and then have its own path cleared.
  util::MutexLock hold(files.last_import_mu);
  // The caller's spelling only has to match; the remembered one is what gets unlinked.
  if (!files.last_import || !same_path(path, *files.last_import, style))
    return fail_message("Vesk only deletes the export it just imported.");
  // unlink never removes a folder, even one put where the export was.
  if (::unlink(files.last_import->c_str()) != 0) return fail(errno_error(errno));
  // A failed unlink has returned by now with the path kept, so the delete can be tried again.
  files.last_import.reset();
  return {};
}

}  // namespace vesk::lockbox
