#pragma once
// Reading another password manager's export for the page, and deleting it afterwards: only the
// file last read may be deleted, and it is remembered in memory only (the import files' part of
// AppState, lockbox/import_state.hpp, whose owner is ImportFiles).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::core {
struct AppState;
}

namespace vesk::lockbox {

struct ImportState;

// 60 MiB: bigger than any password export.
inline constexpr std::uint64_t kMaxExportBytes = 62'914'560;

// The whole file at `path` (links followed). Fails with the system's text (Io) when it cannot be
// looked at or read, "Pick an export file." when it is not a plain file, and "That file is over
// 60 MB, which is bigger than any password export." past kMaxExportBytes (also when it grows
// while being read).
[[nodiscard]] Result<util::SecureBytes> read_export(const std::string& path);

// The 16-bit units of byte pairs in the given order; a last odd byte is dropped.
std::vector<char16_t> utf16_units(std::span<const std::uint8_t> bytes, bool big_endian);

// Export bytes as text: a UTF-16 (FF FE / FE FF) or UTF-8 (EF BB BF) byte-order mark picks the
// encoding and is dropped; otherwise UTF-8. Invalid sequences and lone surrogates become U+FFFD.
std::string decode_export_text(std::span<const std::uint8_t> bytes);

// How a platform splits paths: "/" only, or "/" and "\" (with a drive prefix such as "C:").
enum class PathStyle { Posix, Windows };
PathStyle native_path_style();

// Whether two paths name the same path component by component: doubled and trailing separators
// and "." parts make no difference. Nothing is looked up on disk.
bool same_path(std::string_view a, std::string_view b, PathStyle style);

// The owner of the file last read.
class ImportFiles {
 public:
  // The export's text; remembers `path` as the file last read. Fails as read_export.
  [[nodiscard]] static Result<std::string> read_file(core::AppState& state, const std::string& path);

  // The export's bytes as standard padded Base64; remembers `path`. Fails as read_export.
  [[nodiscard]] static Result<std::string> read_bytes(core::AppState& state, const std::string& path);

  // Deletes the file last read when `path` names it, then forgets it. "Vesk only deletes the
  // export it just imported." for any other path or none remembered; the system's text (Io) when
  // the delete fails, the path staying remembered. Only a file (or a link) is ever removed, never
  // a folder. Holds the part's mutex throughout.
  [[nodiscard]] static Status delete_file(core::AppState& state, const std::string& path, PathStyle style);

 private:
  static ImportState& part(core::AppState& state);
  static void remember(core::AppState& state, const std::string& path);
};

}  // namespace vesk::lockbox
