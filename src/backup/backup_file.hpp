#pragma once
// The backup file: "VESKBK1", a 4-byte little-endian header length H (at most 65,536), H bytes of
// compact JSON header, then the payload (the database file, or a sealed blob of it).

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "crypto/kdf.hpp"
#include "util/secure_bytes.hpp"

namespace vesk::backup {

using ByteView = std::span<const std::uint8_t>;

inline constexpr const char* kNotABackup = "This isn't a Vesk backup, or it's damaged.";
inline constexpr std::uint32_t kMaxHeaderLength = 65'536;
// The magic and the header length.
inline constexpr std::size_t kPrefixLength = 11;
// The Argon2id cost of a sealed backup.
inline constexpr crypto::KdfParams kBackupKdf{65536, 3, 1};

struct Header {
  std::uint32_t version = 1;
  std::int64_t created_ms = 0;
  std::string app;
  bool encrypted = false;
  std::optional<crypto::KdfParams> kdf;
  std::optional<std::string> salt;  // standard Base64 of 16 bytes
};

struct SplitFile {
  ByteView header;
  ByteView payload;
};

// Compact JSON, keys in the order version, createdMs, app, encrypted, kdf, salt; kdf and salt
// left out when absent.
std::string serialize_header(const Header& header);

// Strict reading: one object, the six known keys never twice, unknown keys skipped, exact types.
// The error is the reader's description, never shown to the user.
std::expected<Header, std::string> deserialize_header(ByteView bytes);

// The header length H of a file that starts with these bytes (at least kPrefixLength of them);
// Message kNotABackup when they are short, hold the wrong magic or H is over kMaxHeaderLength.
[[nodiscard]] Result<std::uint32_t> backup_header_length(ByteView prefix);

// Views into `file`; Message kNotABackup when it is short, has the wrong magic or header length.
[[nodiscard]] Result<SplitFile> split_backup_file(ByteView file);

// "vesk.backup" followed by the header bytes exactly as stored.
std::vector<std::uint8_t> backup_aad(ByteView header);

// A whole backup file created at `now_ms`. Sealed (fresh salt and nonce) only when `password` is
// present and not empty. Fails only with the key derivation's or the sealing's error.
[[nodiscard]] Result<std::vector<std::uint8_t>> build_backup_file(ByteView database,
                                                                  const util::SecureString* password,
                                                                  std::int64_t now_ms);

}  // namespace vesk::backup
